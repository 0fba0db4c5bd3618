/*
 * Turns the bytes of a PNG, BMP or GIF file into a picture block of 6-bit palette levels and one
 * index a pixel. The signature picks the reader; a picture with a palette keeps its indices, while
 * any other is decoded by stb_image and reduced by quantisePicture. Both ways end in storePalette
 * and storePixels, and a PNG's header chunk, when pngHeaderChunk finds one, is copied over the
 * start of the block. Input that cannot be used throws InputError, to which importPictureFile adds
 * the path, while lesser matters are returned as warnings.
 */
#include "authoring/picture_import.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "authoring/input_error.h"
#include "authoring/picture_indexed.h"
#include "authoring/picture_quantise.h"
#include "authoring/project_inputs.h"
#include "host/input_file.h"

namespace intro::authoring {

namespace {

enum class Format { Png, Bmp, Gif };

// Goes by the first bytes alone, never by the file's name. Each length test comes before its
// comparison, so a short or empty file falls through to the error.
Format formatOf(std::span<const uint8_t> f) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() >= 8 && std::memcmp(f.data(), kPng, 8) == 0) return Format::Png;
    if (f.size() >= 2 && f[0] == 'B' && f[1] == 'M') return Format::Bmp;
    if (f.size() >= 6 &&
        (std::memcmp(f.data(), "GIF87a", 6) == 0 || std::memcmp(f.data(), "GIF89a", 6) == 0))
        return Format::Gif;
    throw InputError("", "not a PNG, BMP or GIF picture");
}

// Drops the low two bits of each level, as the VGA's palette has six: 200 becomes 50 and 255
// becomes 63. Colours after the 256th are ignored, and entries beyond a shorter palette are left
// as the block had them.
void storePalette(PictureBlock& block, std::span<const Rgb8> colours) {
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        uint8_t* entry = block.data() + kPicturePaletteOffset + 3 * i;
        entry[0] = static_cast<uint8_t>(colours[i].r >> 2);
        entry[1] = static_cast<uint8_t>(colours[i].g >> 2);
        entry[2] = static_cast<uint8_t>(colours[i].b >> 2);
    }
}

// Copies 64,000 bytes whatever the span's size, so the caller must pass a full picture of indices.
void storePixels(PictureBlock& block, std::span<const uint8_t> indices) {
    std::memcpy(block.data() + kPicturePixelsOffset, indices.data(),
                kPictureWidth * kPictureHeight);
}

// A picture with no palette: decoded by stb_image, laid over black, reduced.
ImportedPicture importTrueColour(std::span<const uint8_t> file, const PictureOptions& options) {
    // stb_image takes the length as an int, so a larger file has to be refused before the cast.
    if (file.size() > static_cast<size_t>(INT32_MAX))
        throw InputError("", "the file is too large for a picture");
    const auto* data = reinterpret_cast<const stbi_uc*>(file.data());
    const int length = static_cast<int>(file.size());
    int width = 0, height = 0, channels = 0;
    // Only the header is read here, so a picture of the wrong size is refused before its pixels
    // are decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw InputError("", std::string("damaged picture (") + stbi_failure_reason() + ")");
    requirePictureSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    // The 4 asks for RGBA whatever the file holds, which the loop below relies on. The unique_ptr
    // frees the pixels on the throwing paths too.
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
    if (!rgba) throw InputError("", std::string("damaged picture (") + stbi_failure_reason() + ")");
    // The decoder has written the size again, and the loop below reads exactly 320 x 200 pixels of
    // its buffer.
    requirePictureSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height));

    const size_t pixels = kPictureWidth * kPictureHeight;
    std::vector<uint8_t> rgb(3 * pixels);
    for (size_t p = 0; p < pixels; ++p) {
        // Over black a level is simply scaled by alpha, and the 127 rounds to the nearest: 200 at
        // alpha 128 is (25,600 + 127) / 255 = 100. At alpha 255 the level is unchanged.
        const unsigned alpha = rgba.get()[4 * p + 3];
        for (size_t c = 0; c < 3; ++c)
            rgb[3 * p + c] = static_cast<uint8_t>((rgba.get()[4 * p + c] * alpha + 127) / 255);
    }
    const QuantisedPicture q = quantisePicture(rgb, pixels, options);
    ImportedPicture out;
    storePalette(out.block, q.palette);
    storePixels(out.block, q.indices);
    return out;
}

}  // namespace

// The one size rule for all formats; readGif calls it for the logical screen. A width beyond 32
// bits is shown as "?".
void requirePictureSize(uint64_t width, uint64_t height) {
    if (width != kPictureWidth || height != kPictureHeight) {
        const std::string w = width > UINT32_MAX ? std::string("?") : std::to_string(width);
        throw InputError("", "the picture is " + w + " x " + std::to_string(height) +
                                 ", an intro's is 320 x 200");
    }
}

ImportedPicture importPicture(std::span<const uint8_t> file, const PictureOptions& options) {
    const Format format = formatOf(file);
    std::optional<IndexedPicture> indexed;
    // A reader that finds no palette leaves `indexed` empty, which sends the picture to
    // importTrueColour. readGif returns a picture or throws, so only PNG and BMP files go that
    // way.
    if (format == Format::Png) indexed = readIndexedPng(file);
    if (format == Format::Bmp) indexed = readIndexedBmp(file);
    if (format == Format::Gif) indexed = readGif(file);
    if (!indexed) {
        ImportedPicture out = importTrueColour(file, options);
        if (format == Format::Png) {
            if (auto header = pngHeaderChunk(file))
                std::memcpy(out.block.data(), header->data(), header->size());
        }
        return out;
    }
    ImportedPicture out;
    out.indexed = true;
    out.warnings = std::move(indexed->warnings);
    storePalette(out.block, indexed->palette);
    storePixels(out.block, indexed->indices);
    if (format == Format::Png) {
        if (auto header = pngHeaderChunk(file))
            std::memcpy(out.block.data(), header->data(), header->size());
    }
    // Reserved ranges are applied by quantisePicture, which this path does not run. Ranges without
    // colours raise no warning.
    const bool anyReserved = std::any_of(options.reserved.begin(), options.reserved.end(),
                                         [](const ReservedRange& r) { return !r.colours.empty(); });
    if (anyReserved)
        out.warnings.push_back(
            "the picture has a palette of its own; the reserved entries are not applied to it");
    return out;
}

// Failures to read the file and failures to convert it both leave as InputError with the path in
// the place, so callers have one type to catch.
ImportedPicture importPictureFile(const std::filesystem::path& path,
                                  const PictureOptions& options) {
    std::vector<uint8_t> bytes;
    try {
        bytes = host::readInputFile(path, inputLimit(InputKind::Picture),
                                    inputKindName(InputKind::Picture));
    } catch (const host::InputFileError& e) {
        throw InputError(e.path(), e.reason());
    }
    try {
        return importPicture(bytes, options);
    } catch (const InputError& e) {
        // The place within the file follows the path when there is one; otherwise the path stands
        // alone.
        throw InputError(e.place().empty() ? path.string() : path.string() + ": " + e.place(),
                         e.reason());
    }
}

}  // namespace intro::authoring
