// The manifest of an intro project: a TOML file with a readable name for
// every setting of the image. Whatever it leaves out keeps the value of the
// built-in image.
//
//   script = "script.txt"                  # UTF-8 text
//   banner = "Thanks for watching"         # up to 64 characters, code page 437
//   [startup]                              # and [band], [text]: the settings of
//   entry_effect = "slide-left"            # one image field each (settings.h)
//   [[cycle]]                              # one table per slot that changes
//   slot = 0                               # 0-15; without it, its place in the list
//   first = 245                            # and last, delay
//   direction = "up"                       # "up", "down", "off" or a number
//   region = [0, 120, 320, 200]            # or mask, hue, lightness: what it animates
//                                          # in the picture (cycle_region.h)
//   [band]
//   backdrop = 0.5                         # darkens the rows it can cover; and
//                                          # backdrop_colour: tints them instead
//   [text]
//   mask_colours = [277]                   # up to eight; the rest stay 277 (none)
//   [fonts]
//   slot3 = "font.psf"                     # .psf or .png sheet, slots 3 to 6
//   [picture]                              # or picture = "picture.png"
//   file = "picture.png"                   # PNG, JPEG, BMP, GIF or ILBM, any size
//   fit = "crop"                           # or "pad", "stretch": to the 4:3 screen
//   dither = 1.0                           # 0 to 1 (or true, false); reduced pictures
//   reserved = [[245, 252]]                # entries shared with the effects on purpose
//   auto_reserve = true                    # keep entry 0 and the effects' entries free
//   [palette]
//   16 = [63, 0, 0]                        # entry = [red, green, blue], 6-bit levels,
//   200-231 = ["#000040", "#ffffff"]       # or "#rrggbb", "rgb(r, g, b)"; ranges, ramps
//   [song]
//   mml = "tune.mml"                       # or midi = "x.mid", notes = "x.notes",
//                                          # or file = any of them by its extension
//   max_notes = 2491                       # cut the song after so many notes and rests
//   track = 0                              # MIDI: 0 all tracks, n the n-th
//   channel = 0                            # MIDI: 0 all channels, 1 to 16 one
//   percussion = false                     # MIDI: channel 10 in (true, "in") or out
//   start = 0.0                            # MIDI: seconds of the file; and end
//   transpose = 0                          # MIDI: semitones
//   chords = "top"                         # MIDI: or "arpeggio"
//   [[patch]]                              # bytes no other key reaches
//   at = 24997                             # image file offset
//   bytes = "01"                           # hex
//
// Paths are relative to the manifest's directory. A key it does not know is
// an error, with the known key it is closest to; so is a value of the wrong
// type or one too wide for its field. A value that fits its field but not
// the player's limits is left to the image check, which reports it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/picture/fit.h"
#include "authoring/project/band_backdrop.h"
#include "authoring/project/cycle_region.h"
#include "authoring/song/midi.h"

namespace intro::authoring {

struct CycleSetting {
    unsigned slot = 0;
    std::optional<uint8_t> first, last, delay, direction;
    CycleRegion region;  // what it animates in the picture, if it says
};

struct PictureInput {
    std::string file;
    float dither = 1.0f;  // 0 none to 1 full
    PictureFit fit = PictureFit::Crop;
    std::vector<std::pair<uint8_t, uint8_t>> reserved;  // first and last entry of each range
    bool autoReserve = true;
};

struct Patch {
    size_t at = 0;  // offset in the image file
    std::vector<uint8_t> bytes;
    std::string place;
};

enum class SongKind { Mml, Midi, Notes };

// Each input's file is its name as the manifest gives it, in the manifest's
// folder (file_kind.h): "examples/showcase/script.txt" for a manifest read
// from examples/showcase, "script.txt" for one given no folder.
struct Manifest {
    std::string file;  // the manifest's own file, when it was read from one
    std::string directory;
    std::optional<std::string> script;
    std::optional<std::string> song;
    std::optional<SongKind> songKind;  // empty: by the file's extension
    MidiOptions midi;
    std::optional<size_t> maxNotes;
    std::map<unsigned, std::string> fonts;  // slot 3 to 6
    std::optional<PictureInput> picture;
    std::map<uint8_t, std::array<uint8_t, 3>> palette;
    std::optional<std::string> banner;  // UTF-8

    // The settings of settings.h that the manifest gives, by key ("band.y").
    std::map<std::string, uint16_t, std::less<>> settings;
    std::vector<CycleSetting> cycles;
    std::optional<Backdrop> backdrop;
    std::optional<std::vector<uint16_t>> maskColours;
    std::vector<Patch> patches;

    // Where each key stood, by its dotted name ("band.y", "cycle.2",
    // "palette.200" for each entry a key sets): "line 3, column 1".
    std::map<std::string, std::string> places;
};

// Throws InputError with the line and column of what it cannot use.
// `directory`: the folder the inputs' names are in ("" for none).
Manifest parseManifest(const std::string& text, const std::string& directory);

// The manifest `file` (its name in messages) holds `text`, its inputs
// named in `directory`. Throws ProjectError naming the file, the line and
// the column of what it cannot use.
Manifest readManifest(const std::string& text, const std::string& file, const std::string& directory);

// The known key closest to an unknown one, if one is close enough to be
// what was meant.
std::optional<std::string> closestKey(const std::string& key, const std::vector<std::string>& known);

// A TOML basic string of the text, quotes included.
std::string tomlString(const std::string& text);

}  // namespace intro::authoring
