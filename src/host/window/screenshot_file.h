// F12 screenshots: the picture at the size the window shows it (a 4:3
// picture, scaled as the window scales it), as introplay-NNNN.png in the
// working directory.
#pragma once

#include <filesystem>
#include <string>

#include "host/picture/picture_size.h"
#include "pc/frame.h"

namespace host::window {

// introplay-NNNN.png in `directory`, one past the highest number already
// there (0001 in a directory with none), so the names follow the order taken.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory);
// The same for another kind of file: introplay-NNNN<suffix> (F9's ".mp4").
std::filesystem::path nextNumberedPath(const std::filesystem::path& directory,
                                       const std::string& suffix);

// Writes the frame there at `size` (at its own size, marked (pHYs) with the
// pixel shape of the 4:3 picture, when that is empty or the frame's);
// returns the path. Throws OutputError.
std::filesystem::path saveScreenshot(const std::filesystem::path& directory, const pc::Frame& frame,
                                     Size size = {});

}  // namespace host::window
