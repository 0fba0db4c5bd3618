/*
 * Reads the image file again, turning an ImageFileError into a message and an empty result; other
 * exceptions pass through.
 */
#include "host/run/live_source.h"

#include "host/files/image_files.h"

namespace host {

std::optional<intro::IntroImage> ImageFileSource::load(std::ostream& messages) {
    try {
        return loadImageFile(path_);
    } catch (const intro::ImageFileError& e) {
        messages << "introplay: " << e.what() << "\n" << std::flush;
        return std::nullopt;
    }
}

}  // namespace host
