// A player on the image as delivered and the test PC, with helpers to set a
// script and read what the scroller draws.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "image/default_image.h"
#include "image/layout.h"
#include "machine/player.h"
#include "scroller/script_reader.h"
#include "support/fake_pc.h"

namespace intro::testing_scroller {

struct ScrollerFixture : ::testing::Test {
    std::unique_ptr<IntroImage> owned = std::make_unique<IntroImage>(makeDefaultImage());
    IntroImage& image = *owned;
    testing_pc::FakePc pc;
    Player player{image, pc};

    // The script area holds `text` followed by zero bytes; reading starts at
    // its first byte.
    void setScript(std::string_view text) {
        auto area = image.bytes(layout::kScriptText, layout::kScriptTextSize);
        std::fill(area.begin(), area.end(), 0);
        std::copy_n(text.begin(), std::min(text.size(), area.size()), area.begin());
        layout::kScriptCursor.set(image, 0xFFFF);
    }

    // The next `count` characters the scroller would draw.
    std::string fetch(size_t count) {
        std::string drawn;
        for (size_t i = 0; i < count; ++i) drawn.push_back(static_cast<char>(fetchTextChar(player)));
        return drawn;
    }

    // Runs the commands of `script` up to its first character.
    void run(std::string_view script) {
        setScript(script);
        fetchTextChar(player);
    }

    uint8_t scrollPixel(size_t row, size_t column) const {
        return image.u8(layout::kScrollBuffer + row * layout::kScrollStride + column);
    }
    uint8_t glyphPixel(size_t row, size_t column) const {
        return image.u8(layout::kGlyphColumn + row * 8 + column);
    }
    uint8_t colourList(size_t index) const { return image.u8(layout::kPaletteWork + index); }
    uint8_t colourMap(size_t row, size_t column) const {
        return image.u8(layout::kColourMap + row * 8 + column);
    }
};

}  // namespace intro::testing_scroller
