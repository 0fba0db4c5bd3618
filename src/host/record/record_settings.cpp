#include "host/record/record_settings.h"

namespace host::record {

RecordSettings recordSettingsFor(const RecordOptions& o) {
    RecordSettings s;
    s.file = o.file.value_or(std::filesystem::path());
    s.format = &recordFormatFor(s.file);
    s.size = o.size ? parseRecordSize(*o.size, *s.format) : s.format->defaultSize;
    s.fps = o.fps;
    s.tailNs = o.tailNs.value_or(kDefaultTailNs);
    return s;
}

RecordSettings defaultRecordSettings(const std::filesystem::path& file) {
    RecordOptions o;
    o.file = file;
    return recordSettingsFor(o);
}

}  // namespace host::record
