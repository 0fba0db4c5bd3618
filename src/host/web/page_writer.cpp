/*
 * Builds the single HTML page that carries the player, the image and a poster. The image bytes are
 * compressed with gzip and written as base64; the poster goes the same way, after its indices are
 * XORed with the image's picture where the sizes match. Title and description are escaped for
 * HTML, the config for a script element, and all five strings then replace markers in the
 * template. The file is written only once the whole page exists in memory.
 */
#include "host/web/page_writer.h"

#include <zlib.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "host/files/atomic_output.h"
#include "host/text/quoted_string.h"
#include "host/picture/indexed_picture.h"
#include "host/run/poster_picture.h"
#include "image/image_file.h"
#include "image/layout.h"

namespace host::web {

namespace {

// Text for an HTML element's content or an attribute.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A JSON string that is also safe inside a <script> element.
std::string jsonString(std::string_view text) {
    // Escaping the less-than sign keeps a name that holds a closing script tag from ending the
    // element early.
    return quotedString(
        text, [](unsigned char u) { return u < 0x20 || u == '<' || u == '>' || u == '&'; },
        HexDigits::lower);
}

// The template with each marker replaced, in one pass over the template
// (so that nothing put in is searched for markers). Each must be there once.
std::string filled(std::string_view page,
                   const std::vector<std::pair<std::string_view, std::string>>& parts) {
    std::string out;
    out.reserve(page.size() + 256 * 1024);
    std::vector<bool> seen(parts.size());
    size_t from = 0;
    // An @ that starts no marker is ordinary template text: it stays in the stretch copied later,
    // and the search moves on by one character.
    for (size_t at = page.find('@'); at != std::string_view::npos; at = page.find('@', at + 1)) {
        for (size_t i = 0; i < parts.size(); ++i) {
            if (page.substr(at, parts[i].first.size()) != parts[i].first) continue;
            if (seen[i])
                throw std::logic_error("the page template holds " + std::string(parts[i].first) +
                                       " twice");
            seen[i] = true;
            out.append(page, from, at - from);
            out += parts[i].second;
            from = at + parts[i].first.size();
            // The loop resumes at at + 1, which is then the first character after the marker. A
            // 13-character marker at 100 gives from = 113 and at = 112, so the next search starts
            // at 113 and the marker's closing @ is not taken for the start of another.
            at = from - 1;
            break;
        }
    }
    out.append(page, from);
    // An empty template also ends up here, reported as lacking the first marker in the list.
    for (size_t i = 0; i < parts.size(); ++i)
        if (!seen[i])
            throw std::logic_error("the page template lacks " + std::string(parts[i].first));
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto at = [&](size_t k) {
        // Through unsigned char first: where char is signed, a byte of 80h or more would extend
        // its sign over the bits of its neighbours.
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    // Three bytes make four digits of six bits, highest first: "Man" is 4D616Eh, which splits into
    // 19, 22, 5, 46 and gives "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out += digits[v >> shift & 63];
    }
    // One or two bytes left over are filled up with zero bits and padded to four characters: "M"
    // gives "TQ==", "Ma" gives "TWE=".
    if (const size_t rest = bytes.size() - i) {
        const uint32_t v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += rest == 2 ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string gzip(std::string_view bytes) {
    z_stream z{};
    // 15 window bits, +16 for a gzip header and trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot compress");
    // The bound is asked for after deflateInit2 so that it counts the gzip wrapper too; with that
    // much room a single deflate call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Checked only after deflateEnd, so zlib's state is freed on failure as well.
    if (result != Z_STREAM_END) throw std::runtime_error("zlib cannot compress");
    return out;
}

bool pagePlayerBuiltIn() { return !pageTemplate().empty(); }

PagePoster pagePoster(const intro::IntroImage& image) {
    const Picture poster = posterPicture(image).picture;
    IndexedPicture indexed;
    indexFrame(poster.frame, indexed);
    PagePoster out;
    out.width = indexed.width;
    out.height = indexed.height;
    out.timeNs = poster.timeNs;
    out.overPicture = !poster.frame.textMode &&
                      indexed.pixels.size() == intro::layout::kPicturePixelCount;
    std::string data;
    data.reserve(3 * indexed.palette.size() + indexed.pixels.size());
    // Each colour goes out as red, green, blue: 123456h becomes the bytes 12h, 34h, 56h.
    for (const uint32_t colour : indexed.palette)
        for (const int shift : {16, 8, 0}) data += static_cast<char>(colour >> shift & 0xFF);
    const auto picture = image.bytes(intro::layout::kPicturePixels,
                                     out.overPicture ? indexed.pixels.size() : 0);
    // XORing again with the same picture byte restores the index: 5 over 3 is stored as 6, and 6
    // over 3 gives 5 back. Equal values store 0, and long runs of zeros compress well.
    for (size_t i = 0; i < indexed.pixels.size(); ++i)
        data += static_cast<char>(out.overPicture ? indexed.pixels[i] ^ picture[i]
                                                  : indexed.pixels[i]);
    out.data = gzip(data);
    return out;
}

std::string makePage(const intro::IntroImage& image, const PageSettings& settings) {
    const std::vector<uint8_t> bytes = intro::imageToBytes(image);
    const std::string packed = gzip({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    const PagePoster poster = pagePoster(image);
    const std::string config =
        "{\"name\":" + jsonString(settings.imageName) +
        ",\"openFiles\":" + (settings.openFiles ? "true" : "false") +
        ",\"poster\":{\"width\":" + std::to_string(poster.width) +
        ",\"height\":" + std::to_string(poster.height) +
        ",\"ns\":" + std::to_string(poster.timeNs) +
        ",\"overPicture\":" + (poster.overPicture ? "true" : "false") +
        ",\"pictureAt\":" + std::to_string(intro::layout::kPicturePixels) + "}}";
    const std::string title = htmlEscaped(settings.title);
    // The fallback uses the unescaped title, because the whole description is escaped here in one
    // go.
    const std::string description = htmlEscaped(
        settings.description.empty()
            ? settings.title + ": an intro of the DOS and VGA days, played in the browser"
            : settings.description);
    const std::string meta = "<meta name=\"description\" content=\"" + description +
                             "\">\n<meta property=\"og:type\" content=\"website\">\n"
                             "<meta property=\"og:title\" content=\"" + title +
                             "\">\n<meta property=\"og:description\" content=\"" + description +
                             "\">";
    return filled(pageTemplate(), {{"@INTRO_TITLE@", title},
                                   {"@INTRO_META@", meta},
                                   {"@INTRO_CONFIG@", config},
                                   {"@INTRO_POSTER@", base64(poster.data)},
                                   {"@INTRO_IMAGE@", base64(packed)}});
}

void writePage(const intro::IntroImage& image, const PageSettings& settings,
               const std::filesystem::path& path) {
    // If making the page throws, the output file has not been touched yet.
    const std::string page = makePage(image, settings);
    writeOutputFile(path, {reinterpret_cast<const uint8_t*>(page.data()), page.size()});
}

}  // namespace host::web
