/*
 * Writes the DOS program of an image, both for the dos command and for build with --dos. Each of
 * them asks dosPlayerAvailable first and stops with status 2 on false, before loading or building
 * an image for writeDosProgramFile.
 */
#include "authoring/cli/dos_command.h"

#include "host/dos/program_writer.h"
#include "host/files/image_files.h"
#include "host/files/output_checks.h"

namespace intro::authoring {

bool dosPlayerAvailable(std::ostream& err) {
    if (host::dos::dosPlayerBuiltIn()) return true;
    err << "introbuild: the DOS player is not built in (introbuild was built without clang, "
           "ld.lld and nasm)\n";
    return false;
}

void writeDosProgramFile(const IntroImage& image, const std::filesystem::path& path) {
    host::dos::writeDosProgram(image, path);
}

int dosCommand(const CommandContext& c) {
    const auto& [a, self, out, err] = c;
    if (!dosPlayerAvailable(err)) return 2;
    const std::filesystem::path file = a.positional[0];
    // Checked before the image is loaded, so a refused path costs no work.
    host::checkOutputPaths({{"the image", file}}, {{"-o", *a.output}});
    const IntroImage image = host::loadImageFile(file);
    writeDosProgramFile(image, *a.output);
    if (a.verbose) out << "wrote " << *a.output << "\n";
    return 0;
}

}  // namespace intro::authoring
