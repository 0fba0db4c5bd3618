// Writes a song as MML when MML can say exactly the same: every event a
// whole number of ticks, tones played legato, normal or staccato, rests as
// the MML reader makes them. Each note's length is a note value at a tempo
// whose exact end falls on the event's tick, with a tempo change where the
// running one cannot reach it; the text is read back and kept only if it
// gives the very same events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/song/builder.h"

namespace intro::authoring {

std::optional<std::string> formatMml(const std::vector<NoteEvent>& events);

}  // namespace intro::authoring
