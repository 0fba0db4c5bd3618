/*
 * Resolves the options into settings, each option given winning over its default.
 */
#include "host/record/record_settings.h"

#include "host/run/sharing_level.h"

namespace host::record {

RecordSettings recordSettingsFor(const RecordOptions& o) {
    RecordSettings s;
    s.file = o.file.value_or(std::filesystem::path());
    // Comes first because the size, gain, title and cover below depend on the row. Without a file
    // the path is empty and this throws UsageError.
    s.format = &recordFormatFor(s.file);
    s.size = o.size ? parseRecordSize(*o.size, *s.format) : s.format->defaultSize;
    s.fps = o.fps;
    s.stretch = o.stretch.value_or(false);
    s.tailNs = o.tailNs.value_or(kDefaultTailNs);
    s.gainDb = o.gainDb.value_or(defaultRecordGainDb(*s.format));
    // A title given for a format without one is dropped silently.
    if (s.format->titled) s.title = o.title.value_or("");
    if (s.format->cover) s.posterNs = o.posterNs;
    return s;
}

double defaultRecordGainDb(const RecordFormat& format) {
    return format.sharedGain ? kSharingGainDb : 0;
}

RecordSettings defaultRecordSettings(const std::filesystem::path& file) {
    RecordOptions o;
    o.file = file;
    return recordSettingsFor(o);
}

}  // namespace host::record
