// Draws the showcase's custom font, "heavy slant": every glyph of the PC
// model's 8 x 16 ROM font made bold (each row ORed with itself one pixel to
// the right) and slanted (the top five rows one pixel to the right, the
// bottom four one pixel to the left), written as a PSF 2 file of 256
// glyphs. Run once by hand; its output, font.psf, is committed:
//
//   g++ -std=c++20 -Isrc examples/showcase/make_font.cpp src/pc/rom_fonts_data.cpp \
//       -o /tmp/make_font && /tmp/make_font examples/showcase/font.psf
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/rom_fonts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_font OUT.psf\n");
        return 2;
    }
    std::vector<uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
    for (const uint32_t v : {0u, 32u, 0u, 256u, 16u, 16u, 8u})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    const auto rom = pc::romFont8x16();
    for (size_t glyph = 0; glyph < 256; ++glyph) {
        for (size_t row = 0; row < 16; ++row) {
            const uint8_t r = rom[glyph * 16 + row];
            uint8_t bold = static_cast<uint8_t>(r | r >> 1);
            if (row < 5) bold = static_cast<uint8_t>(bold >> 1);
            else if (row >= 12) bold = static_cast<uint8_t>(bold << 1);
            out.push_back(bold);
        }
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 2;
    }
    return 0;
}
