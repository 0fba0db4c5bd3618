// The manifest a command is given: a project's folder stands for the
// manifest.toml in it, and a file of another kind (an image, a picture, a
// song) is named for what it is, with where it goes, rather than read as
// TOML that is not there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace intro::authoring {

// `path`, or the manifest.toml in it when it is a folder. Throws
// ProjectError for a folder that holds none.
std::filesystem::path manifestPathOf(const std::filesystem::path& path);

// When bytes given as a manifest begin as a file of another kind, what it
// is and what to do with it ("is an intro image, not a project's manifest:
// play it with introplay ..."); `size` is the whole file's, `expected` what
// the command takes.
std::optional<std::string> notAManifest(std::span<const uint8_t> head, uint64_t size,
                                        const std::string& name,
                                        const std::string& expected = "a project's manifest");

// The same for a file on disk, from its first bytes.
std::optional<std::string> notAManifestFile(const std::filesystem::path& file,
                                            const std::string& expected = "a project's manifest");

}  // namespace intro::authoring
