/*
 * Turns an image and its page settings into the strings that fill a player page, leaving all
 * packing to the caller. The poster frame is reduced to a palette and indices and, where its size
 * allows, XORed with the picture bytes in the image. Its size, time and XOR flag then go into the
 * JSON config, so the poster has to be made first. Text is escaped for the place it lands in, HTML
 * or script.
 */
#include "host/web/page_parts.h"

#include <string_view>
#include <utility>

#include "host/text/quoted_string.h"
#include "host/picture/indexed_picture.h"
#include "host/run/poster_picture.h"
#include "image/layout.h"

namespace host::web {

namespace {

// Text for an HTML element's content or an attribute.
std::string htmlEscaped(std::string_view text) {
    // Looks at each source character once, so the ampersand of an entity just added is not escaped
    // again. UTF-8 sequences pass through, since none of their bytes equals one of the five
    // characters.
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
    return quotedString(
        text, [](unsigned char u) { return u < 0x20 || u == '<' || u == '>' || u == '&'; },
        HexDigits::lower);
}

}  // namespace

PagePoster pagePoster(const intro::IntroImage& image) {
    const Picture poster = posterPicture(image).picture;
    IndexedPicture indexed;
    indexFrame(poster.frame, indexed);
    PagePoster out;
    out.width = indexed.width;
    out.height = indexed.height;
    out.timeNs = poster.timeNs;
    // The XOR needs one image byte for each index, hence the equal count; a text screen is left
    // out whatever its size.
    out.overPicture = !poster.frame.textMode &&
                      indexed.pixels.size() == intro::layout::kPicturePixelCount;
    std::string data;
    data.reserve(3 * indexed.palette.size() + indexed.pixels.size());
    for (const uint32_t colour : indexed.palette)
        for (const int shift : {16, 8, 0}) data += static_cast<char>(colour >> shift & 0xFF);
    // Without the XOR this asks for zero bytes, and the loop below then never reads from it.
    const auto picture = image.bytes(intro::layout::kPicturePixels,
                                     out.overPicture ? indexed.pixels.size() : 0);
    for (size_t i = 0; i < indexed.pixels.size(); ++i)
        data += static_cast<char>(out.overPicture ? indexed.pixels[i] ^ picture[i]
                                                  : indexed.pixels[i]);
    out.data = std::move(data);
    return out;
}

PageParts pageParts(const intro::IntroImage& image, const PageSettings& settings) {
    PageParts parts;
    parts.poster = pagePoster(image);
    const PagePoster& poster = parts.poster;
    parts.config =
        "{\"name\":" + jsonString(settings.imageName) +
        ",\"openFiles\":" + (settings.openFiles ? "true" : "false") +
        ",\"poster\":{\"width\":" + std::to_string(poster.width) +
        ",\"height\":" + std::to_string(poster.height) +
        ",\"ns\":" + std::to_string(poster.timeNs) +
        ",\"overPicture\":" + (poster.overPicture ? "true" : "false") +
        ",\"pictureAt\":" + std::to_string(intro::layout::kPicturePixels) + "}}";
    parts.title = htmlEscaped(settings.title);
    // Built from the raw title, not from parts.title, and escaped once at the end; otherwise an
    // ampersand in the title would be escaped twice.
    const std::string description = htmlEscaped(
        settings.description.empty()
            ? settings.title + ": an intro of the DOS and VGA days, played in the browser"
            : settings.description);
    parts.meta = "<meta name=\"description\" content=\"" + description +
                 "\">\n<meta property=\"og:type\" content=\"website\">\n"
                 "<meta property=\"og:title\" content=\"" + parts.title +
                 "\">\n<meta property=\"og:description\" content=\"" + description + "\">";
    return parts;
}

}  // namespace host::web
