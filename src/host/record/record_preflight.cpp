#include "host/record/record_preflight.h"

#include "host/files/usage_error.h"
#include "host/run/run_options.h"

namespace host::record {

Rate recordTimeBase(const RecordFormat& format, const std::optional<int>& fps) {
    if (format.kind == RecordKind::Animation) return {format.delayUnits, 1};
    return fps ? Rate{*fps, 1} : kDisplayRate;
}

bool holdsNoPicture(const RecordFormat& format, const std::optional<int>& fps, uint64_t lengthNs) {
    const Rate unit = recordTimeBase(format, fps);
    return format.kind == RecordKind::Video ? unitsCeil(lengthNs, unit) == 0
                                            : unitsNearest(lengthNs, unit) == 0;
}

void refuseEmptyRecording(const Options& o) {
    if (!o.record.file || !o.untilNs) return;
    // The run stops at --until at the latest; an intro that ends earlier
    // leaves its tail, and ending takes far longer than any frame.
    if (!holdsNoPicture(recordFormatFor(*o.record.file), o.record.fps, *o.untilNs)) return;
    throw UsageError("introplay: --record " + o.record.file->string() +
                     ": nothing to record, the run stops at --until before its first frame");
}

}  // namespace host::record
