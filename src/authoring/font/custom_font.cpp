/*
 * Turns PSF console fonts and PNG glyph sheets into the 4096-byte slot layout, and writes that
 * layout out again as PSF 2. A PSF is unpacked first if gzipped, then psfLayout validates its
 * header, the glyph range is checked against the file, and the glyphs are copied either by number
 * or through the map psfUnicodeTable builds. A sheet is decoded to RGBA, sorted into light, dark
 * and transparent pixels, and cut into cells. A PSF that merely lacks glyphs loads with a warning
 * instead of an InputError.
 */
#include "authoring/font/custom_font.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include <stb_image.h>

#include "authoring/common/input_error.h"
#include "authoring/font/gzip_read.h"
#include "image/cp437.h"

namespace intro::authoring {

namespace {

// Reads four bytes, least significant first, with no bounds check, so callers make sure at + 4
// bytes exist. The top byte is widened to unsigned before its shift because 0x80 or more shifted
// by 24 does not fit an int.
uint32_t le32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16) | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Both PSF versions reduced to one shape, so that after psfLayout only the Unicode table still
// depends on version. The brace initialisers in psfLayout fill the members by position, so their
// order here must match.
struct PsfLayout {
    size_t glyphs;
    size_t bytesPerGlyph;
    size_t height;
    size_t width;
    size_t glyphStart;
    bool unicode;
    int version;
};

void need(std::span<const uint8_t> file, size_t end, const std::string& what) {
    if (file.size() < end) {
        throw InputError(bytePlace(file.size()), "the file ends inside " + what + " (" + std::to_string(end) +
                                                     " bytes needed, " + std::to_string(file.size()) + " there)");
    }
}

// The header's own checks: glyphs of at least one row and one column, whose
// bytes fit their size, after a header of its full size.
PsfLayout psfLayout(std::span<const uint8_t> file) {
    PsfLayout l{};
    size_t heightAt = 0;
    if (file.size() >= 2 && file[0] == 0x36 && file[1] == 0x04) {
        need(file, 4, "the PSF 1 header");
        const size_t height = file[3];
        // PSF 1 glyphs are always 8 wide, so a row is one byte and the height is also the byte
        // count.
        l = {file[2] & 1 ? 512u : 256u, height, height, 8, 4, (file[2] & 6) != 0, 1};
        heightAt = 3;
    } else if (file.size() >= 4 && le32(file, 0) == 0x864AB572) {
        need(file, 32, "the PSF 2 header");
        l = {le32(file, 16), le32(file, 20), le32(file, 24), le32(file, 28), le32(file, 8),
             (le32(file, 12) & 1) != 0, 2};
        heightAt = 24;
        if (l.glyphStart < 32) {
            throw InputError(bytePlace(8), "a PSF 2 header size of " + std::to_string(l.glyphStart) +
                                               " bytes; the header is 32 bytes or more");
        }
    } else {
        throw InputError(bytePlace(0), "not a PSF font (no PSF 1 or PSF 2 magic)");
    }
    if (l.height == 0) throw InputError(bytePlace(heightAt), "glyphs of 0 rows; a font's glyphs are 1 row high or more");
    if (l.width == 0) throw InputError(bytePlace(28), "glyphs of 0 pixels wide; a font's glyphs are 1 pixel wide or more");
    // Rows are padded to whole bytes: 9 pixels need (9 + 7) / 8 = 2 bytes, so 16 rows make 32. PSF
    // 1 passes by construction, which is why the place can be byte 20, a PSF 2 field.
    if (l.bytesPerGlyph != l.height * ((l.width + 7) / 8)) {
        throw InputError(bytePlace(20), "a glyph size of " + std::to_string(l.bytesPerGlyph) + " bytes does not fit " +
                                            std::to_string(l.width) + " x " + std::to_string(l.height) + " pixels");
    }
    return l;
}

// The Unicode characters of each glyph, from the table after the glyphs.
std::map<char32_t, size_t> psfUnicodeTable(std::span<const uint8_t> file, const PsfLayout& l, size_t at) {
    std::map<char32_t, size_t> glyphOf;
    for (size_t glyph = 0; glyph < l.glyphs && at < file.size(); ++glyph) {
        bool inSequence = false;  // characters after a sequence mark are combining sequences: skipped
        if (l.version == 1) {
            for (; at + 1 < file.size(); at += 2) {
                const char32_t u = static_cast<char32_t>(file[at] | file[at + 1] << 8);
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) inSequence = true;
                // try_emplace keeps the first glyph that claims a character; later duplicates are
                // ignored.
                if (!inSequence) glyphOf.try_emplace(u, glyph);
            }
            at += 2;
        } else {
            while (at < file.size() && file[at] != 0xFF) {
                if (file[at] == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                // One UTF-8 character.
                const uint8_t b = file[at];
                // The lead byte gives the length and its low bits begin the value: for C3 A9, n =
                // 2, C3 & 1F = 3, then 3 << 6 | 29 = E9 (all hexadecimal).
                const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
                char32_t u = n == 1 ? b : static_cast<char32_t>(b & (0x7F >> n));
                for (size_t k = 1; k < n && at + k < file.size(); ++k) u = u << 6 | (file[at + k] & 0x3F);
                if (!inSequence) glyphOf.try_emplace(u, glyph);
                at += n;
            }
            ++at;
        }
    }
    return glyphOf;
}

// One PSF font as it stands, not gzipped.
LoadedFont readUnpackedPsf(std::span<const uint8_t> file) {
    const PsfLayout l = psfLayout(file);
    if (l.width > 8) {
        throw InputError("", "glyphs " + std::to_string(l.width) + " pixels wide; a font slot holds 8");
    }
    if (l.height > kFontRows) {
        throw InputError("", "glyphs " + std::to_string(l.height) + " rows high; a font slot holds 16");
    }
    // With at most 16 rows of one byte each, this bounds the product below to 1 MiB, so it cannot
    // overflow.
    if (l.glyphs > 0x10000) throw InputError(bytePlace(16), std::to_string(l.glyphs) + " glyphs is not a console font");
    const size_t glyphEnd = l.glyphStart + l.glyphs * l.bytesPerGlyph;
    need(file, glyphEnd, "its " + std::to_string(l.glyphs) + " glyphs");

    LoadedFont font;
    // Centres the glyph: 14 rows leave 1 blank above and 1 below, while 13 leave 1 above and 2
    // below.
    const size_t top = (kFontRows - l.height) / 2;
    auto place = [&](size_t glyph, size_t code) {
        for (size_t row = 0; row < l.height; ++row) {
            font.glyphs[code * kFontRows + top + row] = file[l.glyphStart + glyph * l.bytesPerGlyph + row];
        }
    };
    if (!l.unicode) {
        for (size_t code = 0; code < kFontGlyphs && code < l.glyphs; ++code) place(code, code);
        if (l.glyphs < kFontGlyphs) {
            font.warnings.push_back("the font has " + std::to_string(l.glyphs) + " glyphs; the others stay blank");
        }
        return font;
    }
    const std::map<char32_t, size_t> glyphOf = psfUnicodeTable(file, l, glyphEnd);
    size_t missing = 0;
    // Starts at 1, so glyph 0 stays blank. Codes 0x20 and 0xFF show as blanks anyway, so a font
    // without them is not counted as missing anything.
    for (size_t code = 1; code < kFontGlyphs; ++code) {
        const auto it = glyphOf.find(intro::cp437ToUnicode(static_cast<uint8_t>(code)));
        if (it != glyphOf.end()) {
            place(it->second, code);
        } else if (code != 0xFF && code != 0x20) {
            ++missing;
        }
    }
    if (missing) {
        font.warnings.push_back(std::to_string(missing) +
                                " characters of code page 437 are not in the font and stay blank");
    }
    return font;
}

}  // namespace

LoadedFont readPsfFont(std::span<const uint8_t> file) {
    if (!isGzip(file)) return readUnpackedPsf(file);
    // Console fonts often come gzipped (.psf.gz); none unpacks to more. What
    // it unpacks to is the font itself, so that data which unpacks to gzip
    // again (even to itself) is refused rather than unpacked without end.
    constexpr size_t kMaxFontBytes = 4 << 20;
    const std::vector<uint8_t> unpacked = gunzip(file, kMaxFontBytes, "a console font");
    try {
        return readUnpackedPsf(unpacked);
    } catch (const InputError& e) {
        // Offsets count within the unpacked bytes, not the file the author has, so the place says
        // so. Errors from gunzip itself are thrown outside the try and pass unchanged.
        throw InputError(e.place().empty() ? "" : e.place() + " of the unpacked font", e.reason());
    }
}

namespace {

void requireSheetSize(int width, int height) {
    if (width != 128 || height != 256) {
        throw InputError("", "the sheet is " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels; a sheet of 16 x 16 cells of 8 x 16 is 128 x 256");
    }
}

}  // namespace

LoadedFont readFontSheet(std::span<const uint8_t> png) {
    int width = 0, height = 0, channels = 0;
    // stb_image takes the length as an int, so the casts below need this bound.
    if (png.size() > static_cast<size_t>(INT32_MAX)) throw InputError("", "the file is too large");
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kPngSignature, 8) != 0)
        throw InputError("", "not a PNG (a font sheet is a PNG picture, a font file a .psf)");
    // The size from the header first: a small file can claim a huge sheet.
    if (!stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels))
        throw InputError("", std::string("not a readable PNG (") + stbi_failure_reason() + ")");
    requireSheetSize(width, height);
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) throw InputError("", std::string("not a readable PNG (") + stbi_failure_reason() + ")");
    requireSheetSize(width, height);
    const size_t count = 128 * 256;
    std::vector<uint8_t> light(count);  // 1 light, 0 dark, 2 transparent
    size_t lightPixels = 0, opaque = 0;
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = pixels.get() + 4 * i;
        if (p[3] < 128) {
            light[i] = 2;
            continue;
        }
        ++opaque;
        // The weights sum to 1000, so luma stays within 0 to 255: pure green gives 149 and counts
        // as light, pure red gives 76 and counts as dark.
        const unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
        light[i] = luma >= 128 ? 1 : 0;
        lightPixels += light[i];
    }
    // The glyphs are what the background is not; with transparency the
    // background is transparent and every opaque pixel is ink.
    const bool hasTransparency = opaque < count;
    // The less common shade is the ink, and an even split makes it light. This matters only on a
    // fully opaque sheet; a single transparent pixel switches the test below to opacity.
    const uint8_t ink = lightPixels * 2 <= opaque ? 1 : 0;
    LoadedFont font;
    for (size_t code = 0; code < kFontGlyphs; ++code) {
        // Character 65 is in column 1 of row 4, so its cell starts at x = 8, y = 64.
        const size_t cellX = (code % 16) * 8, cellY = (code / 16) * 16;
        for (size_t row = 0; row < kFontRows; ++row) {
            uint8_t bits = 0;
            for (size_t x = 0; x < 8; ++x) {
                const uint8_t v = light[(cellY + row) * 128 + cellX + x];
                const bool set = hasTransparency ? v != 2 : v == ink;
                if (set) bits = static_cast<uint8_t>(bits | (0x80 >> x));
            }
            font.glyphs[code * kFontRows + row] = bits;
        }
    }
    return font;
}

// Gives 32 bytes of header and 4096 of glyphs, 4128 in all. With the Unicode flag clear and 16
// rows, readPsfFont copies by number with no centring offset, which is what makes the round trip
// exact.
std::vector<uint8_t> writePsfFont(const CustomFont& font) {
    std::vector<uint8_t> out;
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The magic psfLayout reads as 0x864AB572, lowest byte first. The assignment replaces the
    // vector's content, so it must come before the u32 calls.
    out = {0x72, 0xB5, 0x4A, 0x86};
    u32(0);                      // version
    u32(32);                     // header size
    u32(0);                      // flags: no Unicode table
    u32(kFontGlyphs);            // glyphs
    u32(kFontRows);              // bytes per glyph
    u32(kFontRows);              // height
    u32(8);                      // width
    out.insert(out.end(), font.begin(), font.end());
    return out;
}

}  // namespace intro::authoring
