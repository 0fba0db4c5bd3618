/*
 * Encodes a frame to PNG bytes in memory, then hands them to an AtomicOutput. encodePng picks the
 * format from what indexFrame finds: palette rows when the indices reproduce the frame exactly,
 * RGB rows otherwise. Errors inside libpng come out as OutputError, and staged adds the path to
 * them. writePng commits at once, while stagePng leaves the commit to its caller.
 */
#include "host/files/png_writer.h"

#include <png.h>

#include <algorithm>
#include <numeric>

#include "host/files/atomic_output.h"
#include "host/picture/indexed_picture.h"

namespace host {

namespace {

void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng requires that its error handler not return. The throw meets that and unwinds encodePng,
// whose Cleanup frees the libpng structures.
[[noreturn]] void pngError(png_structp, png_const_charp message) { throw OutputError(message); }
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

PixelRatio fourByThreeRatio(int width, int height) {
    // A pixel is 4 / width wide and 3 / height high: per unit, 3 x width
    // across to 4 x height down.
    if (width <= 0 || height <= 0) return {};
    // For 720 x 400 this gives 2160 and 1600, whose divisor 80 leaves 27:20. Sizes of zero or less
    // have already returned the default 1:1.
    const uint32_t x = 3 * static_cast<uint32_t>(width);
    const uint32_t y = 4 * static_cast<uint32_t>(height);
    const uint32_t g = std::gcd(x, y);
    return {x / g, y / g};
}

std::vector<uint8_t> encodePng(const pc::Frame& frame, std::optional<PixelRatio> ratio) {
    // The row loops below index width x height pixels without checking again, so the pixel count
    // must match exactly.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        throw OutputError("no frame to write");
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) throw OutputError("libpng cannot start");
    png_infop info = png_create_info_struct(png);
    // Stands before the check of info, so that a failed png_create_info_struct still frees png. It
    // runs on every way out, including a throw from pngError.
    struct Cleanup {
        png_structp& png;
        png_infop& info;
        ~Cleanup() { png_destroy_write_struct(&png, &info); }
    } cleanup{png, info};
    if (!info) throw OutputError("libpng cannot start");

    png_set_write_fn(png, &out, appendData, flushNothing);
    const auto width = static_cast<png_uint_32>(frame.width);
    const auto height = static_cast<png_uint_32>(frame.height);
    // Zlib's fastest level: the display's pictures are flat areas and runs,
    // which it packs nearly as well as the default at a fraction of the time.
    png_set_compression_level(png, 1);
    // Has to come before png_write_info, which writes the chunks that precede the image data. With
    // the unit unknown, only the ratio of the two numbers has meaning.
    if (ratio && ratio->x > 0 && ratio->y > 0)
        png_set_pHYs(png, info, ratio->x, ratio->y, PNG_RESOLUTION_UNKNOWN);

    // The display shows 256 colours at most: the picture as indices into its
    // colours, packed to 4 bits a pixel when it has 16 or fewer (the text
    // screen). Unfiltered, as palette images compress best.
    IndexedPicture indexed;
    indexFrame(frame, indexed);
    if (indexed.exact) {
        // The smallest PNG depth that can hold every index: 5 colours take 4 bits, 17 take 8.
        const int depth = indexed.colours <= 2    ? 1
                          : indexed.colours <= 4  ? 2
                          : indexed.colours <= 16 ? 4
                                                  : 8;
        png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // At least one entry, since a PNG palette may not be empty.
        std::vector<png_color> palette(static_cast<size_t>(std::max(indexed.colours, 1)));
        for (size_t i = 0; i < palette.size(); ++i) {
            const uint32_t c = indexed.palette[i];
            // A colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; each cast
            // drops the bits above its byte.
            palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                          static_cast<png_byte>(c)};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(png, info);
        // The indices are stored one to a byte, and this has libpng pack them: at depth 4, a row
        // of 320 indices becomes 160 bytes.
        if (depth < 8) png_set_packing(png);
        for (png_uint_32 y = 0; y < height; ++y)
            png_write_row(png, indexed.pixels.data() + static_cast<size_t>(y) * width);
        png_write_end(png, nullptr);
        return out;
    }

    // Reached only when the palette can't show the frame exactly: each pixel becomes three bytes,
    // red first, through one row buffer used again for every line.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
    for (png_uint_32 y = 0; y < height; ++y) {
        const uint32_t* src = frame.pixels.data() + static_cast<size_t>(y) * width;
        for (png_uint_32 x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return out;
}

namespace {

// Encodes before the output is opened, so a frame that can't be encoded never touches the path.
// The bytes are complete on return, but the file isn't at its path until commit.
std::unique_ptr<AtomicOutput> staged(const std::filesystem::path& path, const pc::Frame& frame,
                                     std::optional<PixelRatio> ratio) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encodePng(frame, ratio);
    } catch (const OutputError& e) {
        throw OutputError(path.string() + ": cannot be written (" + e.what() + ")");
    }
    auto out = std::make_unique<AtomicOutput>(path);
    out->write(bytes);
    out->stage();
    return out;
}

}  // namespace

void writePng(const std::filesystem::path& path, const pc::Frame& frame,
              std::optional<PixelRatio> ratio) {
    // The output lives until the end of this statement, so if commit throws, it is destroyed on
    // the way out and its temporary goes with it.
    staged(path, frame, ratio)->commit();
}

std::unique_ptr<AtomicOutput> stagePng(const std::filesystem::path& path, const pc::Frame& frame) {
    return staged(path, frame, std::nullopt);
}

}  // namespace host
