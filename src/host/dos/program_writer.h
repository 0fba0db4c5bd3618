// `introbuild dos`: the DOS program (dos_program.h) written to a file.
#pragma once

#include <filesystem>

#include "host/dos/dos_program.h"

namespace host::dos {

// Writes makeDosProgram(playerProgram(), image) to `path` atomically;
// throws OutputError. Requires dosPlayerBuiltIn().
void writeDosProgram(const intro::IntroImage& image, const std::filesystem::path& path);

}  // namespace host::dos
