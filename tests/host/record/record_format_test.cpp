/*
 * Checks how a recording's file name settles its format, and how that format then limits the
 * picture size. The size test gets its formats through the same lookup that the first test covers.
 * Input that cannot be used has to end in host::UsageError.
 */
#include "host/record/record_format.h"

#include <gtest/gtest.h>

#include "host/cli/options.h"

namespace {

namespace rec = host::record;

TEST(RecordFormatTest, TheExtensionChoosesTheFormat) {
    // The last extension decides and its case does not: dir/a.b.webm gives WebM, and ARCHIVE.MKV
    // gives Matroska.
    const std::pair<const char*, std::string_view> cases[] = {
        {"intro.mp4", "MP4"},        {"dir/a.b.webm", "WebM"}, {"ARCHIVE.MKV", "Matroska"},
        {"loop.gif", "GIF"},         {"anim.png", "APNG"},     {"anim.APNG", "APNG"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(rec::recordFormatFor(file).name, name) << file;
    // A bare "mp4" has no dot, so it is a name without an extension, and "intro.mp4.txt" counts as
    // .txt.
    for (const char* name : {"intro.avi", "intro", "mp4", "intro.mp4.txt"}) {
        try {
            rec::recordFormatFor(name);
            ADD_FAILURE() << name << " was taken";
        } catch (const host::UsageError& e) {
            const std::string what = e.what();
            for (const char* listed : {".mp4", ".webm", ".mkv", ".gif", ".png", ".apng"})
                EXPECT_NE(what.find(listed), std::string::npos) << what;
        }
    }
    EXPECT_EQ(rec::recordFormatList(),
              ".mp4 (H.264 and AAC), .webm (VP9 and Opus), .mkv (lossless FFV1 and FLAC), "
              ".gif, .png or .apng (animated PNG)");
}

TEST(RecordFormatTest, RecordSizes) {
    const rec::RecordFormat& mp4 = rec::recordFormatFor("a.mp4");
    const rec::RecordFormat& webm = rec::recordFormatFor("a.webm");
    const rec::RecordFormat& mkv = rec::recordFormatFor("a.mkv");
    const rec::RecordFormat& gif = rec::recordFormatFor("a.gif");
    EXPECT_EQ(rec::parseRecordSize("1920x1080", mp4), (host::Size{1920, 1080}));
    EXPECT_EQ(rec::parseRecordSize("321X241", gif), (host::Size{321, 241}));
    EXPECT_EQ(rec::parseRecordSize("321x241", mkv), (host::Size{321, 241}));
    // 8x8 and 8000x100 have even sides and are refused for their extent alone. The texts after
    // them are not exactly two unsigned numbers around one x.
    const std::pair<const char*, const rec::RecordFormat*> bad[] = {
        {"321x240", &mp4},  // 4:2:0 needs even sides
        {"320x241", &webm}, {"8x8", &gif},  {"8000x100", &gif}, {"640", &gif},
        {"640x", &gif},     {"x480", &gif}, {"-640x480", &gif}, {"640x480x2", &gif},
    };
    for (const auto& [text, format] : bad)
        EXPECT_THROW(rec::parseRecordSize(text, *format), host::UsageError) << text;
}

}  // namespace
