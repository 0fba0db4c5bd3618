// A fixture for the effects' tests: an image with the constant tables, a test
// picture and palette of its own, and a FakePc that also records what the
// effects do to the screen and the retrace flag.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/default_image.h"
#include "image/layout.h"
#include "machine/player.h"
#include "support/fake_pc.h"

namespace testing_pc {

// One write call into the A000 window.
struct VideoWrite {
    uint16_t offset;
    uint32_t size;
    bool displayBlanked;  // screen-off bit set when it happened
};

class RecordingPc : public FakePc {
   public:
    uint32_t statusReads = 0;        // reads of Input Status 1
    std::vector<VideoWrite> writes;  // every writeByte / writeBlock call into A000
    // Writes into A000 between retraces: the retrace starts split it into groups.
    std::vector<uint32_t> pixelsBetweenRetraces{0};
    std::function<void(uint16_t offset)> onVideoWrite;            // after each byte reaches A000
    std::function<void(uint16_t port, uint8_t value)> beforeOut;  // before each out8

    void out8(uint16_t port, uint8_t value) override {
        if (beforeOut) beforeOut(port, value);
        FakePc::out8(port, value);
    }

    uint8_t in8(uint16_t port) override {
        if (port == 0x3DA) {
            ++statusReads;
            if (!inRetrace) pixelsBetweenRetraces.push_back(0);
        }
        return FakePc::in8(port);
    }
    void writeByte(pc::FarPtr a, uint8_t v) override {
        if (!inBlock && a.segment == 0xA000) record(a.offset, 1);
        FakePc::writeByte(a, v);
        if (a.segment == 0xA000) {
            if (!inBlock) ++pixelsBetweenRetraces.back();
            if (onVideoWrite) onVideoWrite(a.offset);
        }
    }
    void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
        if (d.segment == 0xA000) {
            record(d.offset, static_cast<uint32_t>(n));
            pixelsBetweenRetraces.back() += static_cast<uint32_t>(n);
        }
        inBlock = true;
        FakePc::writeBlock(d, s, n);
        inBlock = false;
    }
    // Offsets of every byte written to A000, in order.
    std::vector<uint32_t> writtenOffsets() const {
        std::vector<uint32_t> out;
        for (const auto& w : writes)
            for (uint32_t i = 0; i < w.size; ++i) out.push_back(w.offset + i);
        return out;
    }

   private:
    bool inBlock = false;
    void record(uint16_t offset, uint32_t size) {
        writes.push_back({offset, size, (sequencer[1] & 0x20) != 0});
    }
};

}  // namespace testing_pc

namespace intro {

// The image's tables and start values, a picture whose pixels all differ from
// their neighbours, and a palette with a different triple in every entry.
inline std::unique_ptr<IntroImage> makeEffectsImage() {
    auto image = std::make_unique<IntroImage>();
    writeImageTables(*image);
    for (size_t i = 0; i < layout::kPicturePixelCount; ++i)
        image->setU8(layout::kPicturePixels + i, static_cast<uint8_t>(i * 7 + i / 320 * 3 + 1));
    for (size_t i = 0; i < layout::kPaletteSize; ++i)
        image->setU8(layout::kPicturePalette + i, static_cast<uint8_t>((i * 5 + i / 3) % 64));
    return image;
}

struct EffectsTest : ::testing::Test {
    std::unique_ptr<IntroImage> imagePtr = makeEffectsImage();
    IntroImage& image = *imagePtr;
    std::unique_ptr<testing_pc::RecordingPc> pcPtr = std::make_unique<testing_pc::RecordingPc>();
    testing_pc::RecordingPc& pc = *pcPtr;
    Player player{image, pc};

    using Rgb = std::array<uint8_t, 3>;
    Rgb dacEntry(unsigned e) const { return {pc.dac[3 * e], pc.dac[3 * e + 1], pc.dac[3 * e + 2]}; }
    // Gives every DAC entry a triple of its own: red = e mod 64, green = e / 64.
    void fillDacWithIdentities() {
        for (unsigned e = 0; e < 256; ++e) {
            pc.dac[3 * e] = static_cast<uint8_t>(e % 64);
            pc.dac[3 * e + 1] = static_cast<uint8_t>(e / 64);
            pc.dac[3 * e + 2] = static_cast<uint8_t>((e * 7) % 64);
        }
    }
    std::span<const uint8_t> paletteWork() const {
        return image.bytes(layout::kPaletteWork, layout::kPaletteSize);
    }
    std::span<const uint8_t> picturePalette() const {
        return image.bytes(layout::kPicturePalette, layout::kPaletteSize);
    }
    std::span<const uint8_t> picturePixels() const {
        return image.bytes(layout::kPicturePixels, layout::kPicturePixelCount);
    }
    void allSlotsOff() {
        for (unsigned s = 0; s < 16; ++s) layout::kCycleDirection.set(image, s, 2);
    }
    void setSlot(unsigned s, uint8_t first, uint8_t last, uint8_t delay, uint8_t direction) {
        layout::kCycleFirst.set(image, s, first);
        layout::kCycleLast.set(image, s, last);
        layout::kCycleDelay.set(image, s, delay);
        layout::kCycleDirection.set(image, s, direction);
        layout::kCycleCounter.set(image, s, 0);
    }
};

}  // namespace intro
