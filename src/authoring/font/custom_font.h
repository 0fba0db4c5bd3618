// Fonts for the custom font slots 3 to 6, from the author's files, in the
// image's format: 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost
// pixel.
//
// PSF 1 and PSF 2 console fonts, gzipped or not (.psf.gz, as Debian ships
// them): glyphs up to 8 pixels wide (narrower ones sit at the left of the
// cell) and 1 to 16 rows high (shorter ones are centred in the 16 rows, as
// the VGA's own 8 x 16 font came from its 8 x 14).
// A font with a Unicode table has its glyphs placed by the character each
// shows, so that every byte shows its code page 437 character; without a
// table glyph n is character n.
// PNG sheets: 128 x 256 pixels, 16 x 16 cells of 8 x 16, character n in row
// n / 16, column n % 16. A pixel is part of a glyph when it stands out from
// the background: on a sheet with transparent pixels the background is what
// is transparent; on an opaque one it is whichever of light and dark covers
// more of the sheet.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace intro::authoring {

inline constexpr size_t kFontGlyphs = 256;
inline constexpr size_t kFontRows = 16;
using CustomFont = std::array<uint8_t, kFontGlyphs * kFontRows>;

struct LoadedFont {
    CustomFont glyphs{};
    std::vector<std::string> warnings;  // one line each, e.g. characters the font lacks
};

// Throws InputError with the byte offset of what it cannot use.
LoadedFont readPsfFont(std::span<const uint8_t> file);
LoadedFont readFontSheet(std::span<const uint8_t> png);

// A PSF 2 file of the font: 256 glyphs of 8 x 16, no Unicode table, so that
// reading it back gives the same glyphs.
std::vector<uint8_t> writePsfFont(const CustomFont& font);

}  // namespace intro::authoring
