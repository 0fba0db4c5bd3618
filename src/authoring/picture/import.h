// The intro's picture from an author's PNG, JPEG, BMP or GIF file, in the
// PictureBlock format: a 10-byte header (zero), a palette of 256 RGB triples
// of 6-bit levels, then 320 x 200 pixels, top row first.
//
// An indexed picture of 320 x 200 (a PNG with a palette, a BMP of 1, 4 or 8
// bits a pixel, a GIF) keeps its indices and its palette, each 8-bit level v
// becoming v >> 2; entries past the end of the file's palette are black.
// Transparency is ignored: every index stands as it is.
//
// Any other picture (true colour, grey, 16-bit, JPEG, or indexed at another
// size) is fitted to the screen (fit.h) and reduced to 256 colours.
// A picture of few enough distinct colours keeps them exactly, in the order
// they first appear (top row first); otherwise libimagequant chooses the
// palette, posterised to the VGA's 6-bit levels, with dithering as asked.
// Partly transparent pixels are laid over black. A picture may be at most
// kMaxPictureSide pixels a side and kMaxPicturePixels in all; that is read
// from its header before anything is decoded.
//
// Two kinds of held entries keep colours the palette effects rely on, in a
// picture that is reduced:
// - excluded entries (entry 0, the colours the script draws with, the
//   cycling ranges) hold their given colour and no pixel uses them;
// - reserved entries (the author's own, the lights a cycling slot turns)
//   hold their given colour; in a picture of 320 x 200 the pixels of
//   exactly that colour use them and no other pixel does; a picture that is
//   scaled has no such pixels by design, so there they are only held.
// The rest of the picture is quantised to the entries left over. An indexed
// picture already holds its author's palette and keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/picture/block.h"
#include "authoring/picture/indexed.h"
#include "image/intro_image.h"

namespace intro::authoring {

// A picture file's contents, before they are made into the intro's picture:
// an indexed file's own palette and indices, or else the pixels as colours.
// A web page gives the second from the browser's own decoding.
struct DecodedPicture {
    size_t width = 0, height = 0;
    std::optional<IndexedPicture> indexed;
    // Without a palette: red, green, blue and alpha (not premultiplied), four
    // bytes a pixel, top row first.
    std::vector<uint8_t> rgba;
    unsigned orientation = 1;  // the EXIF orientation still to apply, 1 to 8
    // The 10 header bytes a PNG written by extract carries (export.h).
    std::optional<std::array<uint8_t, kPictureHeaderSize>> header;
};

struct ImportedPicture {
    PictureBlock block{};
    bool indexed = false;  // the file's own palette was kept
    size_t width = 0, height = 0;  // of the file's picture
    // One line each: how a picture of another size was fitted, a GIF's
    // missing colour table.
    std::vector<std::string> warnings;
    // For a reduced picture: what each ramp took, and the entries left for
    // the rest of it.
    std::vector<RampUse> ramps;
    size_t entriesLeft = 0;
    // The colour ranges of a picture that keeps its palette (an ILBM's).
    std::vector<PictureCycle> cycles;
};

// The contents of a file's bytes. Throws InputError (no file name: the
// caller puts it in front) for a file it cannot use: not a PNG, JPEG, BMP,
// GIF or ILBM, damaged or truncated, past the size limits.
DecodedPicture decodePicture(std::span<const uint8_t> file);

// The intro's picture from decoded contents. Throws InputError for pixels
// past the size limits or held entries that overlap or pass entry 255 or
// leave the picture too few.
ImportedPicture importPicture(const DecodedPicture& picture, const PictureOptions& options = {});

// Both at once.
ImportedPicture importPicture(std::span<const uint8_t> file, const PictureOptions& options = {});

}  // namespace intro::authoring
