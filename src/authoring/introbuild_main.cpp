// introbuild: makes and checks intro images from an author's files.
//
//   introbuild check MANIFEST|IMAGE
//
// Exit status: 0 nothing found, 1 findings, 2 unusable input or usage.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "authoring/input_error.h"
#include "authoring/manifest.h"
#include "authoring/project_check.h"
#include "image/image_file.h"

namespace {

int usage() {
    std::cerr << "usage: introbuild check MANIFEST.toml|IMAGE\n";
    return 2;
}

// Returns the exit status after printing the report: notes and findings go to cout, while an input
// that cannot be read or parsed is reported on cerr and gives 2.
int check(const std::string& file) {
    using namespace intro::authoring;
    CheckReport report;
    if (std::filesystem::path(file).extension() == ".toml") {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << file << ": cannot be read\n";
            return 2;
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            // The manifest's folder goes along with its text, which by itself does not say where
            // it came from.
            report = checkManifestInputs(parseManifest(text, std::filesystem::path(file).parent_path()));
        } catch (const InputError& e) {
            // InputError carries only a place and a reason, so the file name is added here; the
            // ImageFileError below is printed as it stands.
            std::cerr << file << ": " << e.what() << "\n";
            return 2;
        }
    } else {
        try {
            report = checkImageContents(intro::loadImageFile(file), file);
        } catch (const intro::ImageFileError& e) {
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    for (const std::string& line : report.lines) std::cout << line << "\n";
    if (report.unusable) return 2;
    for (const std::string& line : report.lines) {
        // One line without the note mark is a finding and settles the status.
        if (line.find(": note: ") == std::string::npos) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "check") return check(argv[2]);
    return usage();
}
