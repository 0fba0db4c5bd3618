// Rows of a picture blended toward a colour (block.h's RowTint): the band's
// backdrop, which keeps text readable over a busy picture.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>

#include "authoring/picture/block.h"

namespace intro::authoring {

// `rgb`: 320 x 200, three bytes a pixel.
void tintRows(std::span<uint8_t> rgb, const RowTint& tint);

// The same for a picture that keeps its palette: each pixel of the rows in
// an entry of `usable` takes the one among them nearest to its colour
// tinted; the others (cycling lights, say) stay. The palette
// stays as it is. `palette`: 256 RGB triples of 6-bit levels; `pixels`:
// 320 x 200 indices.
void tintIndexedRows(std::span<const uint8_t> palette, std::span<uint8_t> pixels, const RowTint& tint,
                     const std::bitset<256>& usable);

}  // namespace intro::authoring
