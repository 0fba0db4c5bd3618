// Songs written in the music macro language of BASIC's PLAY statement.
//
//   T n     tempo, quarter notes a minute (32 to 255; 120 at the start)
//   O n     octave 1 to 9; O4 is the octave of middle C (O4 A is 440 Hz)
//   < >     one octave down, up
//   L n     default length: 1 whole, 2 half, 4 quarter ... 64 (4 at the start)
//   A to G  a note, with # or + for sharp, - for flat, then a length and dots
//   N n     note number 1 to 120 (N 49 is O4 C), 0 a rest; default length
//   P n, R n  a rest of length n (the default length without n), with dots
//   MN ML MS  normal (9/10 of each note sounds), legato (all), staccato (8/10)
//   MF MB   accepted and ignored (foreground and background play)
// Letters may be upper or lower case; spaces, line breaks and ";" separate
// nothing and are skipped; a "'" starts a comment that runs to the line end.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "authoring/song/builder.h"

namespace intro::authoring {

// The NoteEvents of an MML song. Throws InputError at the line and column of
// the first command it cannot use, or of the note that passes 2,491 events.
// With `cutAfter` (at most 2,491), the song ends after that many events
// instead, and the text after them is not read; `cut`, when given, says
// whether it ended there.
std::vector<NoteEvent> parseMml(std::string_view text,
                                std::optional<size_t> cutAfter = std::nullopt, bool* cut = nullptr);

}  // namespace intro::authoring
