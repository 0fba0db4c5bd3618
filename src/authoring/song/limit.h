// A song held to what an image holds: at most 2,491 events (notes and
// rests), or the author's own smaller limit (song.max_notes). A song that
// needs more is refused with how many it needs and where to cut it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "authoring/song/builder.h"

namespace intro::authoring {

struct LimitedSong {
    std::vector<NoteEvent> events;
    std::optional<std::string> note;  // "cut after 2,491 of its 9,876 notes and rests, at 83.4 s"
};

// `endOffset`: for a song that song.end can cut (MIDI), the file's time at
// which the song starts (its song.start), so that the end offered is in the
// file's time; nothing for other songs. Throws InputError.
LimitedSong limitSong(std::vector<NoteEvent> events, std::optional<size_t> maxNotes,
                      std::optional<double> endOffset);

// The note for a song that song.max_notes cuts after the first `kept` of
// `events`; `total`, the events it has in all, where it was read to its end.
std::string cutNote(const std::vector<NoteEvent>& events, size_t kept, std::optional<size_t> total);

// The seconds the first `count` events play for.
double songSeconds(const std::vector<NoteEvent>& events, size_t count);

}  // namespace intro::authoring
