/*
 * Describes a song and, on request, renders it to a WAV file as the speaker plays it. A project's
 * manifest and a bare song file are first brought to the same form, a manifest with the song's
 * bytes, so the rest treats them alike. A MIDI file gets a report of its contents, then any song
 * is converted to a note list. That list supplies the printed length and, placed in the built-in
 * image, the sound that is recorded.
 */
#include "authoring/cli/song_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/common/input_kind.h"
#include "authoring/common/number_text.h"
#include "authoring/project/build.h"
#include "authoring/project/inputs.h"
#include "authoring/cli/input_files.h"
#include "authoring/cli/manifest_file.h"
#include "authoring/song/limit.h"
#include "authoring/song/midi_report.h"
#include "authoring/song/note_list.h"
#include "host/files/input_file.h"
#include "host/files/output_checks.h"
#include "host/files/wav_writer.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"
#include "image/layout.h"

namespace intro::authoring {

namespace {

namespace fs = std::filesystem;

// The song's settings and its bytes: a manifest's, or a bare song file's
// with every setting at its default.
struct SongSource {
    Manifest manifest;
    std::vector<uint8_t> bytes;
};

SongSource readSource(const IntrobuildArgs& a) {
    const fs::path given = manifestPathOf(a.positional[0]);
    SongSource s;
    // The extension alone decides between the two paths, after a folder has been replaced by its
    // manifest.toml.
    if (given.extension() == ".toml") {
        s.manifest = readManifestFile(given, a.allowOutside);
        if (!s.manifest.song) throw ProjectError(given.string() + ": the manifest names no song");
        s.bytes = readProjectInput(s.manifest, *s.manifest.song);
        return s;
    }
    // A bare song is dressed as a manifest naming only that song, so that songKindOf, projectInput
    // and convertSong work on it unchanged. The directory is empty for a name without a folder.
    s.manifest.song = given.string();
    s.manifest.directory = given.parent_path().string();
    try {
        songKindOf(s.manifest);  // a file of no song's extension is refused before it is read
    } catch (const InputError& e) {
        throw ProjectError(given.string() + ": " + e.what());
    }
    // The kind sets both how many bytes may be read and what the file is called in an error.
    const InputKind input = projectInput(s.manifest, *s.manifest.song).kind;
    try {
        s.bytes = host::readInputFile(given, inputLimit(input), inputKindName(input));
    } catch (const host::InputFileError& e) {
        throw ProjectError(e.what());
    }
    return s;
}

// Formats with one decimal, so 12.34 gives "12.3"; the buffer size bounds what is written.
std::string tenths(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// The song alone: the built-in image with the song, its music on from the
// first timer tick and nothing before it (no entry effect, the picture shown
// at once), played headless until the song has played once.
void writeSongWav(const NoteList& song, const fs::path& path) {
    IntroImage image = makeDefaultImage();
    writeSong(image, song);
    // These come after the song is written into the image and replace the built-in settings, so
    // that no effect delays or accompanies the music.
    layout::kMusicEnabled.set(image, 1);
    layout::kEntryEffect.set(image, 0);
    layout::kShowTransition.set(image, 0);
    constexpr uint64_t kTailNs = 200'000'000;  // the last note's release
    // Seconds become nanoseconds before the tail is added: a song of 2.5 s ends at 2,700,000,000.
    const uint64_t endNs =
        static_cast<uint64_t>(songSeconds(song.events, song.events.size()) * 1e9) + kTailNs;
    host::WavWriter wav(path, host::kSampleRate);
    host::Session session(image, host::defaultDosScreen());
    session.setFrontEndWants({false, true});
    std::vector<int16_t> samples;
    // Runs in steps of at most one second, so only that much sound is held at a time. An end at
    // 2.7 s gives steps to 1, 2 and 2.7 s; the session ending by itself also stops the loop.
    for (uint64_t t = 0; t < endNs && !session.ended();) {
        t = std::min(endNs, t + 1'000'000'000);
        session.runUntil(t);
        session.takeSound(samples);
        wav.add(samples);
        // Emptied after each step so that no sound is written twice.
        samples.clear();
    }
    wav.finish();
    // Committing comes after finishing, so that only a completed recording is put in place.
    wav.output().commit();
}

}  // namespace

int songCommand(const CommandContext& c) {
    // The names are bound by position and must follow the order of the members of CommandContext.
    const auto& [a, self, out, err] = c;
    // Checked before anything is read or rendered, so an output path that would overwrite the
    // given file is refused at once.
    if (a.wav) host::checkOutputPaths({{"the song", a.positional[0]}}, {{"--wav", *a.wav}});
    const SongSource s = readSource(a);
    const Manifest& m = s.manifest;
    const std::string name = *m.song;
    // Only MIDI has tracks and channels to report; other kinds go straight to the conversion,
    // which MIDI goes through as well.
    if (songKindOf(m) == SongKind::Midi) {
        try {
            out << midiReportText(reportMidi(s.bytes), name);
        } catch (const InputError& e) {
            throw ProjectError(name + ": " + e.what());
        }
    }
    std::vector<std::string> notes;
    NoteList song;
    try {
        song = convertSong(m, s.bytes, notes);
    } catch (const InputError& e) {
        throw ProjectError(name + ": " + e.what());
    }
    // Notes go to standard error, which keeps the listing on standard output free of them.
    for (const std::string& n : notes) err << n << "\n";
    out << name << ": the speaker plays " << thousands(song.events.size()) << " notes and rests, "
        << tenths(songSeconds(song.events, song.events.size())) << " s\n";
    // Rendering comes last, so a song that fails to convert leaves no WAV begun.
    if (a.wav) {
        writeSongWav(song, *a.wav);
        if (a.verbose) out << "wrote " << *a.wav << "\n";
    }
    return 0;
}

}  // namespace intro::authoring
