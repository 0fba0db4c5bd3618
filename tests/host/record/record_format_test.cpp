/*
 * Checks how a recording's format and picture size are settled from text: the file name's
 * extension picks the format, and the format supplies the default size and decides which written
 * sizes are taken. Input that fits no rule has to end in host::UsageError, not in a fallback
 * value.
 */
#include "host/record/record_format.h"

#include <gtest/gtest.h>

#include "host/cli/options.h"

namespace {

namespace rec = host::record;

TEST(RecordFormatTest, TheExtensionChoosesTheFormat) {
    const std::pair<const char*, rec::RecordFormat> cases[] = {
        {"intro.mp4", rec::RecordFormat::Mp4},   {"dir/a.b.webm", rec::RecordFormat::WebM},
        {"ARCHIVE.MKV", rec::RecordFormat::Mkv}, {"loop.gif", rec::RecordFormat::Gif},
        {"anim.png", rec::RecordFormat::Apng},   {"anim.APNG", rec::RecordFormat::Apng},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(rec::recordFormatFor(name), format) << name;
    // Only the last extension counts, so "intro.mp4.txt" fails, and "mp4" without a dot is a bare
    // name with no extension.
    for (const char* name : {"intro.avi", "intro", "mp4", "intro.mp4.txt"}) {
        try {
            rec::recordFormatFor(name);
            ADD_FAILURE() << name << " was taken";
        } catch (const host::UsageError& e) {
            const std::string what = e.what();
            // The leading dot matters: ".png" does not occur inside ".apng", so the message must
            // name both.
            for (const char* listed : {".mp4", ".webm", ".mkv", ".gif", ".png", ".apng"})
                EXPECT_NE(what.find(listed), std::string::npos) << what;
        }
    }
    EXPECT_EQ(rec::defaultRecordSize(rec::RecordFormat::Mp4), (host::Size{1440, 1080}));
    EXPECT_EQ(rec::defaultRecordSize(rec::RecordFormat::Gif), (host::Size{640, 480}));
}

TEST(RecordFormatTest, RecordSizes) {
    EXPECT_EQ(rec::parseRecordSize("1920x1080", rec::RecordFormat::Mp4), (host::Size{1920, 1080}));
    EXPECT_EQ(rec::parseRecordSize("321X241", rec::RecordFormat::Gif), (host::Size{321, 241}));
    // Mkv takes the odd sides that Mp4 refuses below.
    EXPECT_EQ(rec::parseRecordSize("321x241", rec::RecordFormat::Mkv), (host::Size{321, 241}));
    // Gif takes odd sides too, so its rows fail on range or on syntax alone.
    const std::pair<const char*, rec::RecordFormat> bad[] = {
        {"321x240", rec::RecordFormat::Mp4},  // 4:2:0 needs even sides
        {"320x241", rec::RecordFormat::WebM}, {"8x8", rec::RecordFormat::Gif},
        {"8000x100", rec::RecordFormat::Gif}, {"640", rec::RecordFormat::Gif},
        {"640x", rec::RecordFormat::Gif},     {"x480", rec::RecordFormat::Gif},
        {"-640x480", rec::RecordFormat::Gif}, {"640x480x2", rec::RecordFormat::Gif},
    };
    for (const auto& [text, format] : bad)
        EXPECT_THROW(rec::parseRecordSize(text, format), host::UsageError) << text;
}

}  // namespace
