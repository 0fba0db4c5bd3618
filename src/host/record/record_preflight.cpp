/*
 * Judges a recording by arithmetic before it starts: whether its length reaches a first frame, and
 * whether its estimated size fits the free space. Both refusals are UsageErrors; a disk that
 * cannot be examined lets the recording through.
 */
#include "host/record/record_preflight.h"

#include <sys/statvfs.h>

#include <cstdio>

#include "host/files/atomic_output.h"
#include "host/files/usage_error.h"
#include "host/run/run_options.h"

namespace host::record {

Rate recordTimeBase(const RecordFormat& format, const std::optional<int>& fps) {
    if (format.kind == RecordKind::Animation) return {format.delayUnits, 1};
    return fps ? Rate{*fps, 1} : kDisplayRate;
}

// Video rounds up, so any length above zero holds a frame. Animations round to the nearest unit: 4
// ms of GIF is 0.4 hundredths and holds none, 6 ms holds one.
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

uint64_t expectedRecordBytes(const RecordSettings& s, uint64_t lengthNs) {
    const RecordFormat& f = *s.format;
    // Worked out in double, since bytes a second times nanoseconds would overflow 64 bits after
    // some 25 minutes of Matroska.
    double bytes = static_cast<double>(f.bytesPerSecond) * static_cast<double>(lengthNs) * 1e-9;
    // Scales by area: MP4 at 720x540 has a quarter of the default's pixels, so 10 s comes to
    // 1,120,000 bytes.
    bytes *= static_cast<double>(s.size.width) * s.size.height /
             (static_cast<double>(f.defaultSize.width) * f.defaultSize.height);
    // An animation's fps is left out of the estimate, which stays at the measured rate.
    if (f.kind == RecordKind::Video && s.fps)
        bytes *= *s.fps * static_cast<double>(kDisplayRate.den) / static_cast<double>(kDisplayRate.num);
    return static_cast<uint64_t>(bytes);
}

namespace {

std::string gigabytes(double bytes) {
    char text[32];
    if (bytes >= 1e9)
        std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    else
        std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
    return text;
}

}  // namespace

void refuseWhatWillNotFit(const RecordSettings& s, uint64_t lengthNs) {
    std::filesystem::path dir;
    try {
        const OutputPlace place = locateOutput(s.file);
        // A device or a pipe is refused as such, with the run's outputs.
        if (place.kind != OutputPlace::Kind::NewFile &&
            place.kind != OutputPlace::Kind::RegularFile)
            return;
        dir = place.real.parent_path();
    } catch (const OutputError&) {
        return;  // refused with the run's other outputs, in their words
    }
    // A bare file name has no parent path, and statvfs fails on an empty one, which would skip the
    // check.
    if (dir.empty()) dir = ".";
    struct statvfs disk {};
    if (::statvfs(dir.c_str(), &disk) != 0) return;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    const double free = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
    const auto expected = static_cast<double>(expectedRecordBytes(s, lengthNs));
    // An exact fit passes. Nothing here looks at --force, so the caller has to skip this check for
    // it.
    if (expected <= free) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f s", static_cast<double>(lengthNs) * 1e-9);
    throw UsageError("introplay: --record " + s.file.string() + ": about " + gigabytes(expected) +
                     " expected for " + seconds + " of " + std::string(s.format->name) +
                     ", and " + dir.string() + " has " + gigabytes(free) +
                     " free; --force records anyway");
}

}  // namespace host::record
