#include "image/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace intro {

namespace {

std::string reason(int error) { return std::strerror(error); }

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& why) {
    throw ImageFileError(path.string() + ": " + why);
}

}  // namespace

IntroImage imageFromBytes(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() != kImageFileSize) {
        throw ImageFileError(name + ": not an image (" + std::to_string(bytes.size()) +
                             " bytes, an image has " + std::to_string(kImageFileSize) + ")");
    }
    IntroImage image;
    std::copy_n(bytes.begin(), kBlocksSize, image.blocks.begin());
    std::copy_n(bytes.begin() + kBlocksSize, kExitBannerSize, image.exitBanner.begin());
    return image;
}

std::vector<uint8_t> imageToBytes(const IntroImage& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kImageFileSize);
    bytes.insert(bytes.end(), image.blocks.begin(), image.blocks.end());
    bytes.insert(bytes.end(), image.exitBanner.begin(), image.exitBanner.end());
    return bytes;
}

IntroImage loadImageFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) fail(path, "is a directory, not an image");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read (" + reason(errno) + ")");
    // Read one byte more than an image holds, so an oversized file is told
    // apart without reading all of it.
    std::vector<uint8_t> bytes(kImageFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) fail(path, "cannot be read (" + reason(errno) + ")");
    const auto got = static_cast<size_t>(in.gcount());
    if (got > kImageFileSize) {
        const auto size = std::filesystem::file_size(path, ec);
        fail(path, "not an image (" + (ec ? std::string("more than ") + std::to_string(kImageFileSize)
                                          : std::to_string(size)) +
                       " bytes, an image has " + std::to_string(kImageFileSize) + ")");
    }
    bytes.resize(got);
    return imageFromBytes(bytes, path.string());
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) fail(path, "cannot be written (" + reason(errno) + ")");
    const std::string temp(name.data());
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(path, "cannot be written (" + reason(error) + ")");
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; an output file gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    if (::fsync(fd) != 0 && errno != EINVAL) abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail(path, "cannot be written (" + reason(error) + ")");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail(path, "cannot be written (" + reason(error) + ")");
    }
}

void saveImageFile(const IntroImage& image, const std::filesystem::path& path) {
    writeFileAtomically(path, imageToBytes(image));
}

}  // namespace intro
