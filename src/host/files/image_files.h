// Image files on disk: read whole with their size as the bound, written
// through the tools' one output writer (host/files/atomic_output.h).
#pragma once

#include <filesystem>

#include "image/image_file.h"
#include "image/intro_image.h"

namespace host {

// Throws intro::ImageFileError, one line naming the file and the reason.
intro::IntroImage loadImageFile(const std::filesystem::path& path);

// Throws OutputError naming the file; the file at `path` then keeps what it held.
void saveImageFile(const intro::IntroImage& image, const std::filesystem::path& path);

}  // namespace host
