// What introbuild build says about an author's inputs, as a table: the
// inputs, the exit status and every line printed on standard error. Each
// line names the file and the place, and says why and what to write instead.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "authoring/font/custom_font.h"
#include "image/intro_image.h"
#include "support/gzip_data.h"
#include "support/introbuild_project.h"
#include "support/midi_file.h"
#include "support/picture_headers.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

// 4,000 sixteenths of C and D in turn, and a drum on channel 10 with each C.
std::vector<uint8_t> longSong() {
    // 96 ticks make a quarter, so the 24 ticks of each note below are a sixteenth: 0.125 s at 120
    // quarters a minute, the tempo a MIDI file has when it sets none.
    test_midi::MidiFile f(0, 96);
    f.track();
    // The drum starts on the same tick as the C, so the melody alone sets the length: 2,000 passes
    // of two notes make 4,000 notes in about 500 s. The messages below rest on these numbers;
    // max_notes = 100, for instance, cuts at 100 * 0.125 = 12.5 s.
    for (int i = 0; i < 2000; ++i)
        f.on(0, 60).event(0, {0x99, 36, 100}).off(24, 60).on(0, 62).off(24, 62);
    return f.bytes();
}

// 40,000 notes of a second each: longer than any song the builder counts
// to its end (it stops at the time past which no song fits an image).
std::vector<uint8_t> endlessSong() {
    test_midi::MidiFile f(0, 96);
    f.track();
    // 192 ticks are two quarters, or 1 s at the default tempo, so the song runs for about 40,000
    // s. It has to stay longer than the 34,902.9 s in the expected message: a song that is counted
    // to its end, like longSong, gets its exact number of notes instead of "more than".
    for (int i = 0; i < 20000; ++i) f.on(0, 60).off(192, 60).on(0, 62).off(192, 62);
    return f.bytes();
}

// One row of the table: what goes into the project's directory, the manifest to build, and what
// the command must answer. A row without files tests the manifest alone.
struct Case {
    // File name to content, held as bytes because pictures, fonts and songs stand here beside
    // plain text.
    std::map<std::string, std::vector<uint8_t>> files;
    std::string manifest;
    int status;
    std::vector<std::string> lines;  // "$/" stands for the project's directory
};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(Project, MessagesGiveTheLineTheReasonAndAHint) {
    CustomFont glyphs{};
    // Glyphs are 16 bytes each, one per row, so this is row 4 of 'A' (65 * 16 + 4 = 1044); 0x18
    // sets the two middle pixels of its eight.
    glyphs['A' * 16 + 4] = 0x18;
    std::vector<uint8_t> shortHeader = writePsfFont(glyphs);
    // The changed byte is the one the expected message names as byte 8, and the 20 put here is the
    // size it quotes.
    shortHeader[8] = 20;  // the header size

    // Shared by the three script cases that end with status 1; each has two findings, and the
    // number is in the text. In "[Ti 1 16]" the second finding follows from the first: without a
    // comma the first parameter runs to the ']', and readParam then takes that ']' as the first
    // byte of the second parameter, which ends only at the ']' of [END].
    const std::string findings =
        "introbuild: 2 findings; no image written (--allow-findings writes it all the same)";
    const std::vector<Case> cases = {
        {{{"s.txt", bytes("Hello [Tc 15 world\n")}},
         "script = \"s.txt\"",
         1,
         {"$/s.txt: line 1, column 7: Tc is never closed by a ']'",
          "$/s.txt: line 1, column 19: the player never reaches the end marker [END]: a command "
          "before it takes it "
          "as its parameters",
          findings}},
        {{{"s.txt", bytes("[Ti 1 16]Hello\n")}},
         "script = \"s.txt\"",
         1,
         {"$/s.txt: line 1, column 1: Ti takes 2 parameters, has 1: parameters are separated by "
          "commas, as in "
          "[Ti 1,16]",
          "$/s.txt: line 1, column 15: the player never reaches the end marker [END]: a command "
          "before it takes it "
          "as its parameters",
          findings}},
        {{{"s.txt", bytes("[Pc 3,200,100,50]red\n")}},
         "script = \"s.txt\"",
         1,
         {"$/s.txt: line 1, column 7: colour level 200 is outside 0 to 63: the DAC's levels are "
          "6-bit; an 8-bit "
          "200 is 50",
          "$/s.txt: line 1, column 11: colour level 100 is outside 0 to 63: the DAC's levels are "
          "6-bit; an 8-bit "
          "100 is 25",
          findings}},
        {{{"s.txt", bytes("Tab\tstops\tand more\n")}},
         "script = \"s.txt\"",
         0,
         {"$/s.txt: line 1, column 4: note: a tab is drawn as the character \u25CB (byte 9 of code "
          "page 437), not "
          "as space (2 tabs in all); use spaces"}},
        {{},
         "[palette]\n3 = [200, 100, 50]",
         2,
         {"$/manifest.toml: line 2, column 6: 'palette.3' levels are 6-bit, 0 to 63, as the VGA's "
          "DAC holds them; "
          "for 8-bit levels write \"#c86432\" or \"rgb(200, 100, 50)\""}},
        {{},
         "[startup]\nshow_transition = \"fade-out\"",
         2,
         {"$/manifest.toml: line 2, column 19: 'startup.show_transition' is one of instant, "
          "wipe-up, wipe-down, "
          "wipe-left, wipe-right, rows-inward, rows-outward, columns-inward, columns-outward, "
          "fade-in or a number 0 "
          "to 9, not 'fade-out' (fade-out runs frames and can only close the intro)"}},
        {{{"long.mid", longSong()}},
         "[song]\nmidi = \"long.mid\"",
         2,
         {"$/manifest.toml: line 2, column 1: song.midi: $/long.mid: the song needs 4,000 notes and rests (499.9 s); an image holds 2,491, which "
          "play for "
          "311.3 s: cut it there with song.max_notes = 2491 or song.end = 311.3"}},
        {{{"long.mid", longSong()}},
         "[song]\nmidi = \"long.mid\"\npercussion = \"out\"\nstart = 100\nend = 411.3",
         0,
         {"$/long.mid: note: channel 10 (drums): 2,000 notes left out (song.percussion = true "
          "keeps them)"}},
        {{{"long.mid", longSong()}},
         "[song]\nmidi = \"long.mid\"\nmax_notes = 100",
         0,
         {"$/long.mid: note: channel 10 (drums): 2,000 notes left out (song.percussion = true "
          "keeps them)",
          "$/long.mid: note: the song is cut after 100 of its 4,000 notes and rests "
          "(song.max_notes), at 12.5 s"}},
        // An MML song is read only up to the cut, so its length is not known.
        {{{"t.mml", bytes("T120 L4 CDEFGABC Q")}},
         "[song]\nmml = \"t.mml\"\nmax_notes = 5",
         0,
         {"$/t.mml: note: the song is cut after 5 notes and rests (song.max_notes), at 2.5 s"}},
        {{{"f.psf.gz", test_gzip::gzip(writePsfFont(glyphs))}}, "[fonts]\nslot3 = \"f.psf.gz\"", 0, {}},
        {{{"f.psf", shortHeader}},
         "[fonts]\nslot3 = \"f.psf\"",
         2,
         {"$/manifest.toml: line 2, column 1: fonts.slot3: $/f.psf: byte 8: a PSF 2 header size of 20 bytes; the header is 32 bytes or more"}},
        {{{"big.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0,    17, 8, 0x4E, 0x20, 0x4E, 0x20, 3,
                       1,    0x11, 0,    2,    0x11, 0,  3, 0x11, 0,    0xFF, 0xD9}}},
         "picture = \"big.jpg\"",
         2,
         {"$/manifest.toml: line 1, column 1: picture: $/big.jpg: the picture is 20000 x 20000; a picture is at most 16,384 pixels a side"}},
        {{},
         "banner = \"Bye \u2014 \u00A9 2027\"",
         0,
         {"$/manifest.toml: line 1, column 1: note: banner: U+00A9 \u00A9 is written as (c): code "
          "page 437 has no place for it",
          "$/manifest.toml: line 1, column 1: note: banner: U+2014 \u2014 is written as -: code "
          "page 437 has no place for it"}},
        {{},
         "banner = \"\u03BB \U0001F600\"",
         2,
         {"$/manifest.toml: line 1, column 1: banner column 1: U+03BB \u03BB has no place in code "
          "page 437, nor a fair stand-in there: leave it out or write it in other characters",
          "$/manifest.toml: line 1, column 1: banner column 3: U+1F600 \U0001F600 has no place in "
          "code page 437, nor a fair stand-in there: leave it out or write it in other characters"}},
        {{{"huge.png", test_pictures::pngHeader(16384, 16384, 2)}},
         "[fonts]\nslot3 = \"huge.png\"",
         2,
         {"$/manifest.toml: line 2, column 1: fonts.slot3: $/huge.png: the sheet is 16384 x 16384 "
          "pixels; a sheet of 16 x 16 cells of 8 x 16 is 128 x 256"}},
        {{{"scans.jpg", test_pictures::jpegHeader(64, 64, 10000)}},
         "picture = \"scans.jpg\"",
         2,
         {"$/manifest.toml: line 1, column 1: picture: $/scans.jpg: the JPEG is coded in 10,000 "
          "scans; encoders write a few (10 for a progressive JPEG), and a JPEG of more than 100 is "
          "refused, since each costs a decoding of the whole picture: save it again from a picture "
          "editor"}},
        {{{"endless.mid", endlessSong()}},
         "[song]\nmidi = \"endless.mid\"",
         2,
         {"$/manifest.toml: line 2, column 1: song.midi: $/endless.mid: the song needs more than "
          "34,903 notes and rests (more than 34902.9 s); an image holds 2,491, which play for "
          "2490.9 s: cut it there with song.max_notes = 2491 or song.end = 2490.9"}},
    };
    for (const Case& c : cases) {
        // The manifest names the failing case, but the four script cases share one manifest; for
        // those the printed error output tells which it was.
        SCOPED_TRACE(c.manifest);
        for (const auto& [name, content] : c.files) write(name, content);
        CommandRun run;
        build(c.manifest, &run);
        // EXPECT rather than ASSERT lets the lines be compared and the remaining cases run after a
        // wrong status.
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> want;
        for (std::string line : c.lines) {
            // Puts the real directory in place of each '$', leaving the slash. Messages about a
            // named file hold two paths, "$/manifest.toml" and the file's own, so one replacement
            // would not do.
            for (size_t at; (at = line.find("$/")) != std::string::npos;)
                line.replace(at, 1, dir_.string());
            want.push_back(line);
        }
        // The whole list is compared, so an extra note, a missing line or a changed order fails
        // the case.
        EXPECT_EQ(linesOf(run.err), want);
    }
}

// A manifest that is not TOML, or not a manifest at all: what it is and
// what to write, in one line.
TEST_F(Project, AManifestThatIsNotTomlSaysWhatToWrite) {
    // All bytes are zero, so the length of an image file is the only thing that marks this text as
    // an intro image.
    const std::string image(intro::kImageFileSize, '\0');
    const std::vector<uint8_t> jpeg = test_pictures::jpegHeader(64, 64);
    // Each pair is the manifest's content and the single line expected for it, without the
    // directory in front. Columns count from 1: in the first case the open quote is the tenth
    // character of its line. The byte \xE9 is an accented e in Latin-1, but in UTF-8 it must be
    // followed by two continuation bytes, and here the closing quote follows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"script = \"s.txt\nbanner = \"Bye\"\n",
         "manifest.toml: line 1, column 10: the quote opened here is never closed on its line: end "
         "the text with \" before the line ends (text over several lines goes in triple quotes)"},
        {"[text]\nspeed = 4\n[band]\ny = 'x\n",
         "manifest.toml: line 4, column 5: the quote opened here is never closed on its line: end "
         "the text with ' before the line ends (text over several lines goes in triple quotes)"},
        {"banner = \"C:\\intro\"",
         "manifest.toml: line 1, column 14: unknown escape sequence '\\i': in double quotes a "
         "backslash starts an escape (\\\\ is one backslash, \\\" a quote); in single quotes it is "
         "just a backslash ('C:\\intro')"},
        {"script \"s.txt\"",
         "manifest.toml: line 1, column 8: a setting is written key = value (text in quotes), as "
         "in script = \"script.txt\""},
        {"[band]\ny = 1\ny = 2\n",
         "manifest.toml: line 3, column 5: 'y' is given twice; a key stands once in its table"},
        {"[band\ny = 1\n",
         "manifest.toml: line 1, column 6: a table's name is written in brackets on a line of its "
         "own, as in [band]"},
        {"banner = \"caf\xE9\"",
         "manifest.toml: line 1, column 13: this is not UTF-8 text: save the manifest as UTF-8 (a "
         "manifest is text)"},
        {image,
         "manifest.toml: is an intro image, not a project's manifest: play it with introplay $/"
         "manifest.toml (add --reload to play it again whenever it changes)"},
        {std::string(jpeg.begin(), jpeg.end()),
         "manifest.toml: is a picture (JPEG), not a project's manifest: name it in picture.file of "
         "a project's manifest.toml (introbuild new DIR makes a project)"},
    };
    for (const auto& [manifest, line] : cases) {
        // Cut to 40 characters because one manifest is as long as a whole image and another is
        // binary.
        SCOPED_TRACE(manifest.substr(0, 40));
        CommandRun run;
        EXPECT_FALSE(build(manifest, &run));
        EXPECT_EQ(run.status, 2);
        std::string want = dir_.string() + "/" + line;
        // One replacement is enough here, since only the intro image's line has a second path, in
        // the introplay command it suggests.
        if (const size_t at = want.find("$/"); at != std::string::npos) want.replace(at, 1, dir_.string());
        // Exactly one line is allowed, so a follow-up error after the first would fail the case.
        EXPECT_EQ(linesOf(run.err), std::vector<std::string>{want});
    }
}

}  // namespace
}  // namespace intro::authoring
