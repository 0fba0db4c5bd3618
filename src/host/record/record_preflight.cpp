#include "host/record/record_preflight.h"

#include "host/cli/command_line.h"
#include "host/run_options.h"

namespace host::record {

Rate recordTimeBase(RecordFormat format, const std::optional<int>& fps) {
    switch (format) {
        case RecordFormat::Gif:
            return {100, 1};
        case RecordFormat::Apng:
            return {1000, 1};
        default:
            return fps ? Rate{*fps, 1} : kDisplayRate;
    }
}

bool holdsNoPicture(RecordFormat format, const std::optional<int>& fps, uint64_t lengthNs) {
    const Rate unit = recordTimeBase(format, fps);
    return isVideo(format) ? unitsCeil(lengthNs, unit) == 0 : unitsNearest(lengthNs, unit) == 0;
}

void refuseEmptyRecording(const Options& o) {
    if (!o.record.file || !o.untilNs) return;
    // The run stops at --until at the latest; an intro that ends earlier
    // leaves its tail, and ending takes far longer than any frame.
    const RecordFormat format = recordFormatFor(*o.record.file);
    if (!holdsNoPicture(format, o.record.fps, *o.untilNs)) return;
    throw UsageError("introplay: --record " + o.record.file->string() +
                     ": nothing to record, the run stops at --until before its first frame");
}

}  // namespace host::record
