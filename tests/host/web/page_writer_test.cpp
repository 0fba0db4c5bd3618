// `introbuild html`: the page carries the image (gzip, base64) and its
// title and settings safely escaped; the command's errors are one line and
// leave no file behind.
#include "host/web/page_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "authoring/font/gzip_read.h"
#include "image/default_image.h"
#include "host/run/poster_picture.h"
#include "image/image_file.h"
#include "image/layout.h"
#include "support/introbuild_project.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

// The qualified call reaches the authoring library's gunzip, which works on bytes, so the
// characters are viewed as uint8_t going in and copied to a string coming out.
std::string gunzip(const std::string& packed) {
    const auto bytes = intro::authoring::gunzip(
        std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), size_t{1} << 20,
        "a page");
    return {bytes.begin(), bytes.end()};
}

// Gathers six bits a digit and gives out a byte whenever eight are there. For "Zg==", Z is 25 and
// g is 38: 25 << 6 | 38 is 1638 with 12 bits held, and 1638 >> 4 is 102, the letter f. The text
// must hold digits of this alphabet and padding alone.
std::string unbase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // Padding ends the data; the bits still held, four in the case of "Zg==", are filler and
        // are dropped.
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(digits.find(c));
        // After this step fewer than eight bits are waiting, so older bits shifted out of the top
        // of the 32-bit word are ones already written.
        if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
    }
    return out;
}

// What lies between `open` and the next `close` in the page.
std::string between(const std::string& page, const std::string& open, const std::string& close) {
    const size_t from = page.find(open);
    // A marker that is not in the page gives a text the comparison can show, instead of a position
    // to compute with.
    if (from == std::string::npos) return "(missing)";
    const size_t start = from + open.size();
    return page.substr(start, page.find(close, start) - start);
}

TEST(PageWriter, Base64IsTheStandardAlphabetWithPadding) {
    using namespace std::string_literals;
    // The lengths 0 to 6 go through each padding case twice. The last case needs the s suffix to
    // keep its zero byte, and its bits reach the digit 63, the slash.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00"s, "//4A"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text);
}

TEST(PageWriter, GzipIsWhatBrowsersInflate) {
    const std::vector<uint8_t> image = intro::imageToBytes(intro::makeDefaultImage());
    const std::string bytes(image.begin(), image.end());
    const std::string packed = gzip(bytes);
    // A gzip member has a 10-byte header and an 8-byte trailer, so anything shorter than 18 cannot
    // be one.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");  // the gzip header DecompressionStream expects
    EXPECT_LT(packed.size(), bytes.size() / 2);
    EXPECT_EQ(gunzip(packed), bytes);
}

// introbuild's project directory, with the default image in it as intro.img.
class HtmlCommand : public intro::authoring::Project {
   protected:
    // The base class sets up first, since the image is saved under the project's path.
    void SetUp() override {
        Project::SetUp();
        host::saveImageFile(intro::makeDefaultImage(), path("intro.img"));
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The command's exit status; what it wrote to standard error in err_.
    int introbuild(const std::vector<std::string>& args) {
        const intro::authoring::CommandRun r = intro::authoring::introbuild(args);
        err_ = r.err;
        return r.status;
    }

    // Replaced by each run, so a check on it sees the latest command alone.
    std::string err_;
};

TEST_F(HtmlCommand, ThePageCarriesTheImageAndItsTitleAndNameEscaped) {
    if (!pagePlayerBuiltIn()) GTEST_SKIP() << "the web player is not built in";
    // Holds the characters HTML must escape and also a placeholder in the page template's style,
    // which has to come out as plain title text and not be filled in with the image.
    const std::string title = "<Tom & \"Jerry's\"> @INTRO_IMAGE@";
    const intro::IntroImage image = intro::makeDefaultImage();
    // The name goes into a script element, where a literal closing tag would end the JSON early;
    // hence it is expected with its angle brackets as hex escapes.
    const std::string page = makePage(image, {title, "</script><b>.img", true, "a \"<b>\" & more"});
    const std::string escapedTitle = "&lt;Tom &amp; &quot;Jerry&#39;s&quot;&gt; @INTRO_IMAGE@";
    EXPECT_EQ(between(page, "<title>", "</title>"), escapedTitle);
    EXPECT_EQ(between(page, "<meta property=\"og:title\" content=\"", "\">"), escapedTitle);
    for (const std::string tag : {"<meta name=\"description\"", "<meta property=\"og:description\""})
        EXPECT_EQ(between(page, tag + " content=\"", "\">"), "a &quot;&lt;b&gt;&quot; &amp; more");
    // Stops before the poster, so the expected text stays independent of the picture data.
    EXPECT_EQ(between(page, "<script id=\"intro-config\" type=\"application/json\">", ",\"poster\""),
              "{\"name\":\"\\u003c/script\\u003e\\u003cb\\u003e.img\",\"openFiles\":true");
    // Undoes the page's packing in reverse order, base64 first and then gzip, to compare with the
    // image file's bytes.
    const std::string carried = gunzip(unbase64(between(
        page, "<script id=\"intro-image\" type=\"application/octet-stream\">", "</script>")));
    const std::vector<uint8_t> bytes = intro::imageToBytes(image);
    EXPECT_EQ(carried, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(page.find("@INTRO_CONFIG@"), std::string::npos);
}

TEST_F(HtmlCommand, WithoutADescriptionLinkPreviewsTellTheTitle) {
    if (!pagePlayerBuiltIn()) GTEST_SKIP() << "the web player is not built in";
    // The empty last setting is the description; the fallback sentence is built on the title,
    // whose ampersand must be escaped once.
    const std::string page = makePage(intro::makeDefaultImage(), {"Moon & Sea", "intro.img", false, ""});
    EXPECT_EQ(between(page, "<meta name=\"description\" content=\"", "\">"),
              "Moon &amp; Sea: an intro of the DOS and VGA days, played in the browser");
}

// The poster the page carries unpacks to the poster picture's pixels, with
// the image's picture under it (the built-in image's own), and without it
// where the poster is not that picture (the black of an intro opened through
// the closing fade).
TEST(PagePoster, UnpacksToThePosterPicture) {
    for (const uint8_t opening : {uint8_t{6}, intro::layout::kClosingFade}) {
        SCOPED_TRACE("opening transition " + std::to_string(opening));
        intro::IntroImage image = intro::makeDefaultImage();
        intro::layout::kShowTransition.set(image, opening);
        const PagePoster poster = pagePoster(image);
        const host::Picture want = host::posterPicture(image).picture;
        ASSERT_EQ(poster.width, want.frame.width);
        ASSERT_EQ(poster.height, want.frame.height);
        EXPECT_EQ(poster.timeNs, want.timeNs);
        EXPECT_TRUE(poster.overPicture);
        const std::string data = gunzip(poster.data);
        const size_t pixels = want.frame.pixels.size();
        // The data is a palette of 256 colours at three bytes each, 768 in all, followed by one
        // byte a pixel.
        ASSERT_EQ(data.size(), 768 + pixels);
        const auto picture = image.bytes(intro::layout::kPicturePixels, pixels);
        size_t differing = 0;
        for (size_t i = 0; i < pixels; ++i) {
            // Each pixel byte is stored XORed with the image's own picture, so the same XOR gives
            // the colour number back: a stored 0 means the picture's number unchanged. The cast
            // keeps bytes from 0x80 up from turning negative where char is signed.
            const size_t index = static_cast<uint8_t>(data[768 + i]) ^ picture[i];
            // Colour 2's green, for example, is byte 3 * 2 + 1 = 7 of the palette.
            const auto channel = [&](size_t c) { return static_cast<uint8_t>(data[3 * index + c]); };
            // Channels 0x12, 0x34 and 0x56 make 0x123456, the form of the frame's pixels.
            // Differences are counted so that a bad poster fails once, not once a pixel.
            differing += (uint32_t{channel(0)} << 16 | channel(1) << 8 | channel(2)) !=
                         want.frame.pixels[i];
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(HtmlCommand, WritesThePageOrSaysWhyNotInOneLine) {
    // Without the player the command can only refuse, so this branch checks the refusal and leaves
    // out the rest of the test.
    if (!pagePlayerBuiltIn()) {
        EXPECT_EQ(introbuild({"html", path("intro.img"), "-o", path("intro.html")}), 2);
        EXPECT_EQ(err_,
                  "introbuild: the web player is not built in (introbuild was built without "
                  "emscripten)\n");
        EXPECT_FALSE(fs::exists(path("intro.html")));
        return;
    }
    ASSERT_EQ(introbuild({"html", path("intro.img"), "-o", path("intro.html")}), 0) << err_;
    const std::string page = read("intro.html");
    // With no --title the page takes the image file's name without its extension, while the
    // settings keep the full name.
    EXPECT_EQ(between(page, "<title>", "</title>"), "intro");
    EXPECT_NE(page.find("{\"name\":\"intro.img\",\"openFiles\":false,"), std::string::npos);
    ASSERT_EQ(introbuild({"html", path("intro.img"), "-o", path("player.html"), "--open-files",
                          "--title", "Mine", "--description", "My own intro"}),
              0);
    EXPECT_NE(read("player.html").find("\"openFiles\":true"), std::string::npos);
    EXPECT_EQ(between(read("player.html"), "<title>", "</title>"), "Mine");
    EXPECT_EQ(between(read("player.html"), "<meta name=\"description\" content=\"", "\">"),
              "My own intro");

    // The text is 12 bytes long, the size the message below reports.
    std::ofstream(dir_ / "short.img") << "not an image";
    EXPECT_EQ(introbuild({"html", path("short.img"), "-o", path("short.html")}), 2);
    EXPECT_EQ(err_, path("short.img") + ": not an image (12 bytes, an image has 128538)\n");
    EXPECT_FALSE(fs::exists(path("short.html")));

    // The directories do not exist, and the command is expected to fail instead of creating them.
    EXPECT_EQ(introbuild({"html", path("intro.img"), "-o", path("no/such/dir/page.html")}), 2);
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_NE(err_.find("no/such/dir/page.html"), std::string::npos) << err_;

    // A missing output option gets the same exit status 2 as a bad image or an unwritable path.
    EXPECT_EQ(introbuild({"html", path("intro.img")}), 2);
    EXPECT_EQ(err_, "introbuild: html: -o is missing (the HTML file to write)\n");
}

}  // namespace
}  // namespace host::web
