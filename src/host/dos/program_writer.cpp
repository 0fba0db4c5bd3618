/*
 * Builds the whole program in memory before opening the output, so a failed build leaves `path`
 * alone.
 */
#include "host/dos/program_writer.h"

#include "host/files/atomic_output.h"

namespace host::dos {

void writeDosProgram(const intro::IntroImage& image, const std::filesystem::path& path) {
    const std::vector<uint8_t> exe = makeDosProgram(playerProgram(), image);
    writeOutputFile(path, exe);
}

}  // namespace host::dos
