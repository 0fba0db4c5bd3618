// PNG files of display frames, through libpng, at the frame's size: indexed
// colour for a picture of 256 colours or fewer (every picture the display
// shows in one palette), 8-bit RGB otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/files/atomic_output.h"
#include "pc/frame.h"

namespace host {

// The shape of a pixel as the frame is meant to be seen, for the pHYs chunk:
// `x` pixels per unit across, `y` down (a 4:3 picture of 320 x 200 is 6:5).
struct PixelRatio {
    uint32_t x = 1;
    uint32_t y = 1;
};
// The pixel ratio that shows a frame of that size as a 4:3 picture.
PixelRatio fourByThreeRatio(int width, int height);

// Throws OutputError.
std::vector<uint8_t> encodePng(const pc::Frame& frame,
                               std::optional<PixelRatio> ratio = std::nullopt);

// Written atomically; throws OutputError naming the file.
void writePng(const std::filesystem::path& path, const pc::Frame& frame,
              std::optional<PixelRatio> ratio = std::nullopt);
// Written but not yet put in place, for a run's outputs that go in together.
std::unique_ptr<AtomicOutput> stagePng(const std::filesystem::path& path, const pc::Frame& frame);

}  // namespace host
