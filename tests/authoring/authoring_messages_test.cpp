// What introbuild build says about an author's inputs, as a table: the
// inputs, the exit status and every line printed on standard error. Each
// line names the file and the place, and says why and what to write instead.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "authoring/custom_font.h"
#include "support/gzip_data.h"
#include "support/introbuild_project.h"
#include "support/midi_file.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

// 4,000 sixteenths of C and D in turn, and a drum on channel 10 with each C.
std::vector<uint8_t> longSong() {
    // At 96 ticks to the quarter the 24-tick notes below are sixteenths; at MIDI's default tempo
    // of 120 quarters a minute each lasts 0.125 s.
    test_midi::MidiFile f(0, 96);
    f.track();
    // One pass is 48 ticks, or 0.25 s, so 2,000 passes give the 4,000 notes and the roughly 500 s
    // that the table expects. The drum's note-on (status 0x99) comes 0 ticks after the C and so
    // adds no time to the song.
    for (int i = 0; i < 2000; ++i)
        f.on(0, 60).event(0, {0x99, 36, 100}).off(24, 60).on(0, 62).off(24, 62);
    return f.bytes();
}

// One build: the files are written first, then the manifest is built, and both the status and the
// lines must match. Status 0 may still come with notes, 1 goes with findings in the script, 2 with
// an input that is refused.
struct Case {
    std::map<std::string, std::vector<uint8_t>> files;
    std::string manifest;
    int status;
    std::vector<std::string> lines;  // "$/" stands for the project's directory
};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(Project, MessagesGiveTheLineTheReasonAndAHint) {
    CustomFont glyphs{};
    // Row 4 of the 16-row glyph 'A', at 65 * 16 + 4 = 1044, gets its two middle pixels; every
    // other row stays blank.
    glyphs['A' * 16 + 4] = 0x18;
    std::vector<uint8_t> shortHeader = writePsfFont(glyphs);
    // Only this copy of the font is damaged. The gzip case writes the glyphs afresh and must build
    // without a word.
    shortHeader[8] = 20;  // the header size

    // Closes the three cases with status 1, each of which has exactly two findings. The count is
    // part of the text, so a case with another number of findings needs its own line; notes, as in
    // the tab case, do not count.
    const std::string findings =
        "introbuild: 2 findings; no image written (--allow-findings writes it all the same)";
    // The second finding of the first two scripts stands one column past the text: "Hello [Tc 15
    // world" has 18 characters, so column 19. In "[Ti 1 16]" the missing comma makes "1 16" a
    // single parameter; the player's readParam then takes the ']' as the first byte of the second
    // one and reads on through Hello to the ']' of [END].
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        // One fixture serves the whole table, so a name used by several cases, such as s.txt, has
        // to be written again with each case's own content.
        for (const auto& [name, content] : c.files) write(name, content);
        CommandRun run;
        build(c.manifest, &run);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> want;
        for (std::string line : c.lines) {
            // Only the '$' is replaced, so the slash after it stays. The loop is needed because an
            // error in a named file gives two paths in one line, the manifest's and the file's; it
            // ends because each pass removes one "$/", as long as the directory's own name has
            // none.
            for (size_t at; (at = line.find("$/")) != std::string::npos;)
                line.replace(at, 1, dir_.string());
            want.push_back(line);
        }
        // Compares number, order and wording of the lines at once; an empty list means that
        // nothing may be printed.
        EXPECT_EQ(linesOf(run.err), want);
    }
}

}  // namespace
}  // namespace intro::authoring
