/*
 * Turns a picture file, or contents decoded elsewhere, into the block the intro shows.
 * decodePicture picks a reader by the file's first bytes and yields either a palette with indices
 * or colours of four bytes a pixel. importPicture then stores an indexed picture of screen size as
 * it stands, or sends colours through quantised, which fits, tints and reduces them. Both routes
 * fill the block through storePalette and storePixels, and a PNG's saved header bytes go in last.
 * Sizes are tested in both stages, because importPicture accepts contents that decodePicture did
 * not make.
 */
#include "authoring/picture/import.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"
#include "authoring/picture/indexed.h"
#include "authoring/picture/jpeg_scans.h"
#include "authoring/picture/quantise.h"
#include "authoring/picture/tint.h"

namespace intro::authoring {

namespace {

enum class Format { Png, Jpeg, Bmp, Gif, Ilbm };

// Looks only at the leading bytes, never at a file name. Each test checks the length first, so an
// empty or tiny file falls through to the throw instead of being read past its end.
Format formatOf(std::span<const uint8_t> f) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() >= 8 && std::memcmp(f.data(), kPng, 8) == 0) return Format::Png;
    if (f.size() >= 3 && f[0] == 0xFF && f[1] == 0xD8 && f[2] == 0xFF) return Format::Jpeg;
    if (f.size() >= 2 && f[0] == 'B' && f[1] == 'M') return Format::Bmp;
    if (f.size() >= 6 &&
        (std::memcmp(f.data(), "GIF87a", 6) == 0 || std::memcmp(f.data(), "GIF89a", 6) == 0))
        return Format::Gif;
    // Any IFF file passes here; readIlbm looks at the type at byte 8 and refuses those that are
    // not pictures.
    if (f.size() >= 4 && std::memcmp(f.data(), "FORM", 4) == 0) return Format::Ilbm;
    throw InputError("", "not a PNG, JPEG, BMP, GIF or ILBM picture");
}

// Drops the two low bits of each level, so 255 becomes 63 and 130 becomes 32. Entries past the end
// of `colours` are left alone and stay zero, since ImportedPicture starts with a zeroed block.
void storePalette(PictureBlock& block, std::span<const Rgb8> colours) {
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        uint8_t* entry = block.data() + kPicturePaletteOffset + 3 * i;
        entry[0] = static_cast<uint8_t>(colours[i].r >> 2);
        entry[1] = static_cast<uint8_t>(colours[i].g >> 2);
        entry[2] = static_cast<uint8_t>(colours[i].b >> 2);
    }
}

// Copies a full screen, 64,000 bytes, without looking at the span's size: the caller must pass at
// least that many indices.
void storePixels(PictureBlock& block, std::span<const uint8_t> indices) {
    std::memcpy(block.data() + kPicturePixelsOffset, indices.data(),
                kPictureWidth * kPictureHeight);
}

// The least stb_image holds for a decoded picture: its pixels at four bytes
// each (its working buffers come on top).
uint64_t pictureMegabytes(int width, int height) {
    // Widened before multiplying, so the product cannot overflow an int. The division rounds up:
    // 640 x 480 takes 1,228,800 bytes and is given as 2 MB.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    return (bytes + 999'999) / 1'000'000;
}

// A picture with no palette, decoded by stb_image to four bytes a pixel.
void decodeColour(std::span<const uint8_t> file, Format format, DecodedPicture& out) {
    // stb_image takes the length as an int, so a longer file must be refused before the cast
    // below.
    if (file.size() > static_cast<size_t>(INT32_MAX))
        throw InputError("", "the file is too large for a picture");
    const auto* data = reinterpret_cast<const stbi_uc*>(file.data());
    const int length = static_cast<int>(file.size());
    const char* kind = format == Format::Jpeg ? "damaged JPEG (" : "damaged picture (";
    int width = 0, height = 0, channels = 0;
    // Reads the size without decoding the pixels, so that the limits and the scan count can refuse
    // a costly file before stb_image allocates the picture.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw InputError("", kind + std::string(stbi_failure_reason()) + ")");
    requirePictureLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    if (format == Format::Jpeg) requireJpegScans(file);
    // The last argument asks for four bytes a pixel whatever the file holds; `channels` still
    // receives the file's own count and is not used. The pointer frees the pixels on the throws
    // below too.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels && std::string_view(stbi_failure_reason()) == "outofmem")
        throw InputError("", "the picture is " + std::to_string(width) + " x " +
                                 std::to_string(height) + " and needs at least " +
                                 thousands(pictureMegabytes(width, height)) +
                                 " MB to decode, more memory than this process may take");
    if (!pixels) throw InputError("", kind + std::string(stbi_failure_reason()) + ")");
    // The load has written width and height again, and the copy below is sized by them, so they
    // are tested once more.
    requirePictureLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    out.width = static_cast<size_t>(width);
    out.height = static_cast<size_t>(height);
    out.rgba.assign(pixels.get(), pixels.get() + 4 * out.width * out.height);
}

// The colours of an indexed picture, for one that cannot keep its palette.
std::vector<uint8_t> coloursOf(const IndexedPicture& picture) {
    std::vector<uint8_t> rgb(3 * picture.indices.size());
    for (size_t p = 0; p < picture.indices.size(); ++p) {
        const uint8_t index = picture.indices[p];
        // An index past the end of the palette is not an error: it takes the default colour.
        const Rgb8 c = index < picture.palette.size() ? picture.palette[index] : Rgb8{};
        rgb[3 * p] = c.r;
        rgb[3 * p + 1] = c.g;
        rgb[3 * p + 2] = c.b;
    }
    return rgb;
}

// An excluded range without colours holds nothing, so it does not count even if it starts at 0.
bool holdsEntryZero(const PictureOptions& options) {
    for (const ReservedRange& r : options.excluded)
        if (r.first == 0 && !r.colours.empty()) return true;
    return false;
}

// Takes three or four bytes a pixel, as `channels` says. Tinting comes before quantising on both
// paths, so the palette is chosen from the tinted colours.
ImportedPicture quantised(std::span<const uint8_t> pixels, size_t width, size_t height,
                          unsigned channels, unsigned orientation, const PictureOptions& options) {
    ImportedPicture out;
    out.width = width;
    out.height = height;
    QuantisedPicture q;
    // A picture of screen size that still has to be turned takes the other path, since fitPicture
    // applies the orientation.
    if (width == kPictureWidth && height == kPictureHeight && orientation == 1) {
        std::vector<uint8_t> rgb(3 * width * height);
        for (size_t p = 0; p < width * height; ++p)
            std::memcpy(&rgb[3 * p], &pixels[channels * p], 3);
        if (options.tint) tintRows(rgb, *options.tint);
        q = quantisePicture(rgb, width * height, options);
    } else {
        FittedPicture fitted = fitPicture(pixels, width, height, channels, orientation, options.fit);
        if (options.tint) tintRows(fitted.rgb, *options.tint);
        // Scaling blends colours, so no pixel of a fitted picture is exactly
        // a reserved colour by design: reserved entries are only held.
        PictureOptions held = options;
        // Moved rather than copied: the same entries in both lists would overlap. The test for
        // entry 0 below uses the merged list, so a reserved range starting at 0 counts as well.
        held.excluded.insert(held.excluded.end(), held.reserved.begin(), held.reserved.end());
        held.reserved.clear();
        // The bars of "pad" show entry 0 when it is held for them.
        const std::span<const uint8_t> bars = holdsEntryZero(held)
                                                  ? std::span<const uint8_t>(fitted.padding)
                                                  : std::span<const uint8_t>();
        q = quantisePicture(fitted.rgb, kPictureWidth * kPictureHeight, held, bars);
        const bool turned = orientation >= 5;  // EXIF orientations 5 to 8 swap the sides
        // Gives the size as the viewer sees it: a 400 x 300 file of orientation 6 is reported as
        // 300 x 400, while out.width and out.height keep the file's own. importPicture extends
        // this line through warnings.back(), so it must stay the last one added here.
        out.warnings.push_back("the picture is " + std::to_string(turned ? height : width) + " x " +
                               std::to_string(turned ? width : height) +
                               (orientation != 1 ? " as its EXIF orientation turns it" : "") +
                               ", the screen 320 x 200: " + fitted.how);
    }
    storePalette(out.block, q.palette);
    storePixels(out.block, q.indices);
    out.ramps = std::move(q.ramps);
    out.entriesLeft = q.entriesLeft;
    return out;
}

}  // namespace

bool withinPictureLimits(uint64_t width, uint64_t height) {
    // The sides are tested before the product, so a huge side cannot wrap the multiplication round
    // to a small number.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

void requirePictureLimits(uint64_t width, uint64_t height) {
    if (withinPictureLimits(width, height)) return;
    const std::string size = (width > UINT32_MAX ? std::string("?") : std::to_string(width)) +
                             " x " + std::to_string(height);
    // These three tests together cover every way withinPictureLimits can fail; a limit added there
    // needs its own message here, or the picture would pass without a throw.
    if (width == 0 || height == 0)
        throw InputError("", "the picture is " + size + ": it has no pixels");
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        throw InputError("", "the picture is " + size + "; a picture is at most " +
                                 thousands(kMaxPictureSide) + " pixels a side");
    if (width * height > kMaxPicturePixels)
        throw InputError("", "the picture is " + size + " (" + thousands(width * height) +
                                 " pixels); a picture holds at most " +
                                 thousands(kMaxPicturePixels));
}

DecodedPicture decodePicture(std::span<const uint8_t> file) {
    const Format format = formatOf(file);
    DecodedPicture out;
    if (format == Format::Png) out.indexed = readIndexedPng(file);
    if (format == Format::Bmp) out.indexed = readIndexedBmp(file);
    if (format == Format::Gif) out.indexed = readGif(file);
    if (format == Format::Ilbm) out.indexed = readIlbm(file);
    // Empty for a JPEG, and for a PNG or BMP whose reader found no palette; those are decoded as
    // colours.
    if (out.indexed) {
        out.width = out.indexed->width;
        out.height = out.indexed->height;
    } else {
        decodeColour(file, format, out);
        if (format == Format::Jpeg) out.orientation = jpegOrientation(file);
    }
    // Read whether or not the PNG was indexed.
    if (format == Format::Png) out.header = pngHeaderChunk(file);
    return out;
}

ImportedPicture importPicture(const DecodedPicture& picture, const PictureOptions& options) {
    ImportedPicture out;
    if (const std::optional<IndexedPicture>& indexed = picture.indexed) {
        // Comes before the multiplication below, so the expected count of indices is worked out
        // from sides already within the limits.
        requirePictureLimits(indexed->width, indexed->height);
        if (indexed->indices.size() != indexed->width * indexed->height || indexed->palette.size() > 256)
            throw InputError("", "the picture's indices do not fill " + std::to_string(indexed->width) + " x " +
                                     std::to_string(indexed->height) + " or its palette holds more than 256 colours");
        // Nothing in `options` applies on this path: no tint, no held entries, and ramps and
        // entriesLeft stay empty and 0.
        if (indexed->width == kPictureWidth && indexed->height == kPictureHeight) {
            out.indexed = true;
            out.width = indexed->width;
            out.height = indexed->height;
            out.warnings = indexed->warnings;
            out.cycles = indexed->cycles;
            storePalette(out.block, indexed->palette);
            storePixels(out.block, indexed->indices);
        } else {
            const std::vector<uint8_t> rgb = coloursOf(*indexed);
            out = quantised(rgb, indexed->width, indexed->height, 3, 1, options);
            // The file's own warnings go in front, which leaves the line about fitting at the back
            // for the addition below. That line is always there, as a picture of another size
            // never takes the exact path in quantised.
            out.warnings.insert(out.warnings.begin(), indexed->warnings.begin(),
                                indexed->warnings.end());
            out.warnings.back() += indexed->cycles.empty() ? "; its own palette is kept only at 320 x 200"
                                                           : "; its own palette and its colour ranges are kept "
                                                             "only at 320 x 200";
        }
    } else {
        requirePictureLimits(picture.width, picture.height);
        if (picture.rgba.size() != 4 * picture.width * picture.height)
            throw InputError("", "the picture's pixels do not fill " + std::to_string(picture.width) +
                                     " x " + std::to_string(picture.height));
        // Partly transparent pixels are laid over black.
        std::vector<uint8_t> pixels = picture.rgba;
        // Adding 127 rounds to the nearest level: 200 at alpha 128 gives 25,727 / 255 = 100. Alpha
        // 255 leaves a level unchanged and alpha 0 makes it 0.
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * pixels[i + 3] + 127) / 255);
        out = quantised(pixels, picture.width, picture.height, 4, picture.orientation, options);
    }
    // Must follow both branches, since assigning the result of quantised to `out` replaces the
    // whole block, header included.
    if (picture.header) std::memcpy(out.block.data(), picture.header->data(), picture.header->size());
    return out;
}

ImportedPicture importPicture(std::span<const uint8_t> file, const PictureOptions& options) {
    return importPicture(decodePicture(file), options);
}

}  // namespace intro::authoring
