// PNG files of display frames, through libpng: 8-bit RGB at the frame's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pc/frame.h"

namespace host {

std::vector<uint8_t> encodePng(const pc::Frame& frame);  // throws OutputError

// Written atomically; throws OutputError naming the file.
void writePng(const std::filesystem::path& path, const pc::Frame& frame);

}  // namespace host
