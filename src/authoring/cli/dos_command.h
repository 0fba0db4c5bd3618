// introbuild's DOS program: `introbuild dos IMAGE -o PROGRAM`, and the
// program `introbuild build --dos PROGRAM` writes beside (or instead of) the
// image.
#pragma once

#include <filesystem>
#include <ostream>

#include "authoring/cli/commands.h"
#include "image/intro_image.h"

namespace intro::authoring {

int dosCommand(const CommandContext& c);

// False, with the line on `err`, when this introbuild carries no DOS player.
bool dosPlayerAvailable(std::ostream& err);

// Writes the DOS program of `image` to `path` (throws host::OutputError).
void writeDosProgramFile(const IntroImage& image, const std::filesystem::path& path);

}  // namespace intro::authoring
