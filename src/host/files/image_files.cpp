/*
 * Turns image files into IntroImage values and back, checking the size before a read and leaving
 * parsing and serializing to the image code.
 */
#include "host/files/image_files.h"

#include <sys/stat.h>

#include "host/files/atomic_output.h"
#include "host/files/input_file.h"

namespace host {

intro::IntroImage loadImageFile(const std::filesystem::path& path) {
    // A file of the wrong size is told by its size, before it is read.
    struct stat st {};
    // Only a regular file's size is judged here, since a pipe's says nothing of its content; a
    // path that stat cannot examine goes on to readInputFile().
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) != intro::kImageFileSize)
        throw intro::ImageFileError(path.string() + ": not an image (" +
                                    std::to_string(st.st_size) + " bytes, an image has " +
                                    std::to_string(intro::kImageFileSize) + ")");
    try {
        return intro::imageFromBytes(readInputFile(path, intro::kImageFileSize, "an image"),
                                     path.string());
    } catch (const InputFileError& e) {
        throw intro::ImageFileError(e.what());
    }
}

void saveImageFile(const intro::IntroImage& image, const std::filesystem::path& path) {
    writeOutputFile(path, intro::imageToBytes(image));
}

}  // namespace host
