/*
 * Settles which file a command should read as its manifest, and recognises images, pictures, songs
 * and fonts handed over in its place. A folder is resolved to its manifest.toml first. A file is
 * then judged by up to 64 leading bytes and its total size, never by its extension. The verdict is
 * a phrase starting with "is", without the file's name in front, or nothing when no known kind
 * matches.
 */
#include "authoring/cli/manifest_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "authoring/common/input_error.h"
#include "image/intro_image.h"

namespace intro::authoring {

namespace fs = std::filesystem;

fs::path manifestPathOf(const fs::path& path) {
    // With an error code a path that cannot be examined raises nothing here: it counts as no
    // folder and comes back unchanged.
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return path;
    const fs::path manifest = (path / "manifest.toml").lexically_normal();
    if (fs::exists(manifest, ec)) return manifest;
    throw ProjectError(path.string() +
                       ": is a folder with no manifest.toml in it (introbuild new DIR makes a "
                       "project)");
}

namespace {

// A BMP's "BM" is followed by a header whose size is one of the few BMP has.
bool isBmp(std::span<const uint8_t> head) {
    // Eighteen bytes reach just past the little-endian size field at offset 14, so the reads below
    // stay in range. Bytes 28 00 00 00 there give 40, a known header; ordinary text that happens
    // to begin with BM gives some other number and is let through.
    if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t info = head[14] | head[15] << 8 | head[16] << 16 | uint32_t{head[17]} << 24;
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

}  // namespace

std::optional<std::string> notAManifest(std::span<const uint8_t> head, uint64_t size,
                                        const std::string& name, const std::string& expected) {
    const auto starts = [&](std::string_view magic) {
        return head.size() >= magic.size() &&
               std::memcmp(head.data(), magic.data(), magic.size()) == 0;
    };
    // Size alone would also catch a text file of that exact length, so a zero byte, which TOML
    // text does not hold, must appear in the head as well.
    if (size == kImageFileSize && std::find(head.begin(), head.end(), 0) != head.end())
        return "is an intro image, not " + expected + ": play it with introplay " + name +
               " (add --reload to play it again whenever it changes)";
    struct Kind {
        std::string_view magic;
        const char* what;
        const char* key;
    };
    // Each magic's length is found by its terminating zero, so a signature that contains a zero
    // byte would be cut short in this table.
    static constexpr Kind kinds[] = {
        {"\x89PNG\r\n\x1a\n", "a picture (PNG)", "picture.file"},
        {"\xFF\xD8\xFF", "a picture (JPEG)", "picture.file"},
        {"GIF87a", "a picture (GIF)", "picture.file"},
        {"GIF89a", "a picture (GIF)", "picture.file"},
        {"MThd", "a MIDI song", "song.midi"},
        {"\x72\xB5\x4A\x86", "a PSF font", "fonts.slot3"},
        {"\x36\x04", "a PSF font", "fonts.slot3"},
        {"\x1F\x8B", "a gzipped file (a console font?)", "fonts.slot3"},
    };
    const char* what = isBmp(head) ? "a picture (BMP)" : nullptr;
    const char* key = "picture.file";
    // The first match wins and a BMP found above outranks the table; for a BMP the key keeps its
    // starting value.
    for (const Kind& k : kinds)
        if (!what && starts(k.magic)) what = k.what, key = k.key;
    if (!what) return std::nullopt;
    return std::string("is ") + what + ", not " + expected + ": name it in " + key +
           " of a project's manifest.toml (introbuild new DIR makes a project)";
}

std::optional<std::string> notAManifestFile(const fs::path& file, const std::string& expected) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> head(64);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A short file leaves fewer bytes and one that cannot be opened leaves none, which matches no
    // kind.
    head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    return notAManifest(head, ec ? 0 : size, file.string(), expected);
}

}  // namespace intro::authoring
