// Screenshots are indexed PNG whenever the picture fits a palette, packed to
// the fewest bits its colours need, and read back exactly either way.
#include "host/files/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace {

// A frame of `colours` distinct colours, each pixel cycling through them.
pc::Frame frameOf(int width, int height, int colours) {
    pc::Frame f{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        const auto c = static_cast<uint32_t>(i % static_cast<size_t>(colours));
        f.pixels[i] = (c * 0x9E3779u) & 0xFFFFFF;
    }
    return f;
}

std::vector<uint32_t> decoded(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> out;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return out;
}

TEST(PngWriterTest, PicturesThatFitAPaletteAreIndexedAtTheDepthTheyNeed) {
    struct Case {
        int width, height, colours;
        int depth, colourType;
    } cases[] = {
        {320, 200, 256, 8, PNG_COLOR_TYPE_PALETTE},  // the graphics screen
        {320, 200, 17, 8, PNG_COLOR_TYPE_PALETTE},
        {720, 400, 16, 4, PNG_COLOR_TYPE_PALETTE},  // the text screen
        {720, 400, 3, 2, PNG_COLOR_TYPE_PALETTE},
        {9, 5, 2, 1, PNG_COLOR_TYPE_PALETTE},      // odd widths pack too
        {320, 200, 1, 1, PNG_COLOR_TYPE_PALETTE},  // a black screen
        {320, 200, 257, 8, PNG_COLOR_TYPE_RGB},    // drawn across a palette change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                     std::to_string(c.colours) + " colours");
        const pc::Frame frame = frameOf(c.width, c.height, c.colours);
        const std::vector<uint8_t> png = host::encodePng(frame);
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], c.depth);  // IHDR: bit depth, then colour type
        EXPECT_EQ(png[25], c.colourType);
        EXPECT_EQ(decoded(png), frame.pixels);
    }
}

}  // namespace
