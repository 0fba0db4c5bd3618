// The IntroImage: the one block of data the player plays and works on in place.
//
// DataArea, FontBank and PictureBlock lie back to back in `blocks` (two tables
// are read across their seams); the ExitBanner is stored apart. Offsets used
// with the accessors are DataArea offsets; FontBank and PictureBlock fields are
// reached through kFontBankStart and kPictureBlockStart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace intro {

inline constexpr size_t kDataAreaSize = 43216;
inline constexpr size_t kFontBankSize = 20480;
inline constexpr size_t kPictureBlockSize = 64778;
inline constexpr size_t kExitBannerSize = 64;

inline constexpr size_t kFontBankStart = kDataAreaSize;
inline constexpr size_t kPictureBlockStart = kDataAreaSize + kFontBankSize;
inline constexpr size_t kBlocksSize = kPictureBlockStart + kPictureBlockSize;

// An image file holds the four blocks in the order of their table.
inline constexpr size_t kImageFileSize = kBlocksSize + kExitBannerSize;  // 128,538

struct IntroImage {
    std::array<uint8_t, kBlocksSize> blocks{};
    std::array<uint8_t, kExitBannerSize> exitBanner{};

    // Byte and little-endian word access at an offset into `blocks`. Offsets
    // come from the layout constants; the accessors keep every access inside
    // `blocks` (an offset past the end wraps) so that no image data can lead
    // outside it.
    uint8_t u8(size_t offset) const { return blocks[offset % kBlocksSize]; }
    void setU8(size_t offset, uint8_t value) { blocks[offset % kBlocksSize] = value; }
    uint16_t u16(size_t offset) const {
        return static_cast<uint16_t>(u8(offset) | (u8(offset + 1) << 8));
    }
    void setU16(size_t offset, uint16_t value) {
        setU8(offset, static_cast<uint8_t>(value));
        setU8(offset + 1, static_cast<uint8_t>(value >> 8));
    }

    // A view of `count` bytes at `offset`; the range must lie inside `blocks`.
    std::span<uint8_t> bytes(size_t offset, size_t count) {
        return std::span<uint8_t>(blocks).subspan(offset, count);
    }
    std::span<const uint8_t> bytes(size_t offset, size_t count) const {
        return std::span<const uint8_t>(blocks).subspan(offset, count);
    }
};

// A u8 or u16 field at a fixed offset.
// A field's name is what the image check calls it ("bandY"); fields of
// working storage have none.
struct U8Field {
    size_t offset;
    const char* name = nullptr;
    uint8_t get(const IntroImage& image) const { return image.u8(offset); }
    void set(IntroImage& image, uint8_t value) const { image.setU8(offset, value); }
};

struct U16Field {
    size_t offset;
    const char* name = nullptr;
    uint16_t get(const IntroImage& image) const { return image.u16(offset); }
    void set(IntroImage& image, uint16_t value) const { image.setU16(offset, value); }
};

// A table of `count` u8 or u16 entries. Every index is taken modulo the
// table's size, so an index that comes from image data stays in the table.
struct U8Table {
    size_t offset;
    size_t count;
    uint8_t get(const IntroImage& image, size_t index) const {
        return image.u8(offset + index % count);
    }
    void set(IntroImage& image, size_t index, uint8_t value) const {
        image.setU8(offset + index % count, value);
    }
};

struct U16Table {
    size_t offset;
    size_t count;
    uint16_t get(const IntroImage& image, size_t index) const {
        return image.u16(offset + 2 * (index % count));
    }
    void set(IntroImage& image, size_t index, uint16_t value) const {
        image.setU16(offset + 2 * (index % count), value);
    }
};

}  // namespace intro
