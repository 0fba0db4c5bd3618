// A song as a list of its NoteEvents, one line each, that holds every event
// exactly (whatever its bytes), so that a song taken out of an image goes
// back in unchanged:
//
//   # comment lines and blank lines are skipped
//   header 00 00 ... 00      optional: the 34 header bytes the player does
//                            not read (20 before the note count, 14 after)
//   3 a1 240                 octave, pitch as two hex digits, length in 48ths
//   0 00 96  # rest          a "#" ends the fields of a line
//
// The writer adds a comment to each line naming the note (A4, 5 ticks).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/song/builder.h"
#include "image/intro_image.h"

namespace intro::authoring {

inline constexpr size_t kUnreadHeaderBytes = 34;

struct NoteList {
    std::array<uint8_t, kUnreadHeaderBytes> header{};
    std::vector<NoteEvent> events;
};

std::string formatNoteList(const NoteList& list);

// Throws InputError at the line and column of a field it cannot read, or at
// the event past 2,491.
NoteList parseNoteList(std::string_view text);

// The song area of an image: its header and as many events as its note count
// says (at most the 2,491 that fit).
NoteList readSong(const IntroImage& image);

// Writes the song area: header, note count, events, and zeros after them.
// At most 2,491 events fit; more is a programming error of the caller.
void writeSong(IntroImage& image, const NoteList& list);

// The name of a tone as a musician writes it ("A4", "C#5"), octave index 3
// being the octave of middle C.
std::string noteName(unsigned octave, unsigned semitone);

}  // namespace intro::authoring
