/*
 * Holds a finished event list to the image's capacity. With maxNotes given, a song that is too
 * long is cut and the cut described in the result's note; without it, the song is refused with an
 * error that suggests where to cut. songSeconds supplies the playing times for both messages.
 */
#include "authoring/song/limit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"

namespace intro::authoring {

namespace {

// Seconds to a tenth, rounded down so that a cut there keeps within the limit.
std::string tenths(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::floor(seconds * 10) / 10);
    return text;
}

}  // namespace

double songSeconds(const std::vector<NoteEvent>& events, size_t count) {
    uint64_t ticks = 0;
    // Each length is divided on its own, as the player does: two events of 72 make 1 + 1 ticks,
    // where dividing their sum would make 3.
    for (size_t i = 0; i < count && i < events.size(); ++i) ticks += events[i].length / 48;
    return static_cast<double>(ticks) * 65536.0 / pc::kPitClockHz;  // a tick is 65,536 PIT clocks
}

std::string cutNote(const std::vector<NoteEvent>& events, size_t kept,
                    std::optional<size_t> total) {
    return "the song is cut after " + thousands(kept) +
           (total ? " of its " + thousands(*total) : "") +
           " notes and rests (song.max_notes), at " + tenths(songSeconds(events, kept)) + " s";
}

LimitedSong limitSong(std::vector<NoteEvent> events, std::optional<size_t> maxNotes,
                      std::optional<double> endOffset) {
    LimitedSong out;
    // A maxNotes above the image's capacity is lowered to it, so a song with maxNotes set is cut
    // and never refused.
    const size_t limit = std::min(maxNotes.value_or(kMaxSongNotes), kMaxSongNotes);
    if (events.size() > limit && maxNotes) {
        // The note is made before the resize, which would lose the full count.
        out.note = cutNote(events, limit, events.size());
        events.resize(limit);
    } else if (events.size() > kMaxSongNotes) {
        const double fits = songSeconds(events, kMaxSongNotes);
        // Converters stop at a time past which no song fits (kFineLimit):
        // a song that reaches it has more than was counted.
        uint64_t ticks = 0;
        for (const NoteEvent& e : events) ticks += e.length / 48;
        const char* more = ticks >= kFineLimit / kFinePerTick ? "more than " : "";
        std::string reason =
            "the song needs " + std::string(more) + thousands(events.size()) +
            " notes and rests (" + more + tenths(songSeconds(events, events.size())) +
            " s); an image holds " +
            thousands(kMaxSongNotes) + ", which play for " + tenths(fits) +
            " s: cut it there with song.max_notes = " + std::to_string(kMaxSongNotes);
        // The time that fits runs from the song's start, so a song starting at 30 s of which 83.4
        // s fit is to end at 113.4.
        if (endOffset) reason += " or song.end = " + tenths(*endOffset + fits);
        throw InputError("", reason);
    }
    out.events = std::move(events);
    return out;
}

}  // namespace intro::authoring
