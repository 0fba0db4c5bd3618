// Image files: the four blocks of an IntroImage (DataArea, FontBank,
// PictureBlock, ExitBanner) back to back, exactly kImageFileSize bytes.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/intro_image.h"

namespace intro {

// A file that cannot be read or is not an image. what() is one line
// that names the file and the reason, e.g.
// "intro.img: not an image (100 bytes, an image has 128538)".
class ImageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image from its file bytes; throws ImageFileError (naming `name`) when
// the size is wrong.
IntroImage imageFromBytes(std::span<const uint8_t> bytes, const std::string& name);
// The file bytes of an image.
std::vector<uint8_t> imageToBytes(const IntroImage& image);

}  // namespace intro
