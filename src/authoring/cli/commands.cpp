#include "authoring/cli/commands.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "authoring/cli/colours_command.h"
#include "authoring/cli/options.h"
#include "authoring/cli/preview.h"
#include "authoring/cli/song_command.h"
#include "authoring/common/input_error.h"
#include "authoring/project/build.h"
#include "authoring/project/check.h"
#include "authoring/project/extract.h"
#include "authoring/project/inputs.h"
#include "authoring/project/manifest.h"
#include "authoring/project/manifest_file.h"
#include "authoring/project/new.h"
#include "host/cli/command_line.h"
#include "host/files/appended_image.h"
#include "host/files/atomic_output.h"
#include "host/files/image_files.h"
#include "host/files/output_checks.h"
#include "host/web/page_writer.h"

namespace intro::authoring {

namespace {

// Standard output on a terminal, where colours can be shown.
bool terminal(const std::ostream& out) { return &out == &std::cout && ::isatty(STDOUT_FILENO) == 1; }

namespace fs = std::filesystem;

using Args = IntrobuildArgs;

int build(const Args& a, std::ostream& out, std::ostream& err) {
    const fs::path manifestFile = manifestPathOf(a.positional[0]);
    const Manifest m = readManifestFile(manifestFile, a.allowOutside);
    host::checkOutputPaths(namedInputs(m), {{"-o", *a.output}});
    if (a.verbose) out << "building " << manifestFile.string() << "\n";
    const BuildResult result = buildProject(m, manifestFile.string());
    for (const std::string& n : result.notes) err << n << "\n";
    for (const std::string& f : result.findings) err << f << "\n";
    if (!result.findings.empty() && !a.allowFindings) {
        err << "introbuild: " << result.findings.size() << (result.findings.size() == 1 ? " finding" : " findings")
            << "; no image written (--allow-findings writes it all the same)\n";
        return 1;
    }
    host::saveImageFile(result.image, *a.output);
    out << *a.output << ": " << result.budget << "\n";
    return 0;
}

int check(const Args& a, std::ostream& out, std::ostream& /*err*/) {
    const fs::path file = manifestPathOf(a.positional[0]);
    if (a.verbose) out << "checking " << file.string() << "\n";
    CheckReport report;
    if (file.extension() == ".toml") {
        const Manifest m = readManifestFile(file, a.allowOutside);
        report = checkManifestInputs(m);
        if (!report.unusable) {
            // The inputs convert: the whole image as built, settings included.
            report.lines.clear();
            const BuildResult result = buildProject(m, file.string());
            report.lines = result.findings;
            report.lines.insert(report.lines.end(), result.notes.begin(), result.notes.end());
        }
    } else {
        report = checkImageContents(host::loadImageFile(file), file.string());
    }
    for (const std::string& line : report.lines) out << line << "\n";
    if (report.unusable) return 2;
    const auto notes = std::count_if(
        report.lines.begin(), report.lines.end(),
        [](const std::string& line) { return line.find(": note: ") != std::string::npos; });
    const auto findings = static_cast<long>(report.lines.size()) - notes;
    const auto count = [](long n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    out << file.string() << ": " << (findings ? count(findings, "finding") : "no findings")
        << (notes ? ", " + count(notes, "note") : "") << "\n";
    return findings ? 1 : 0;
}

int extract(const Args& a, std::ostream& out, std::ostream& err) {
    const IntroImage image = host::loadImageFile(a.positional[0]);
    const ExtractResult result =
        extractProject(image, a.positional[1], a.force, {{"the image", a.positional[0]}});
    for (const std::string& n : result.notes) err << a.positional[0] << ": note: " << n << "\n";
    if (a.verbose)
        for (const fs::path& p : result.written) out << "wrote " << p.string() << "\n";
    return 0;
}

int newCommand(const Args& a, std::ostream& out, std::ostream& /*err*/) {
    const auto written = newProject(a.positional[0]);
    if (a.verbose)
        for (const fs::path& p : written) out << "wrote " << p.string() << "\n";
    return 0;
}

// The player beside this program: the same directory, named introplay.
fs::path playerBeside(const std::string& self) {
    std::error_code ec;
    fs::path me = fs::read_symlink("/proc/self/exe", ec);
    if (ec || me.filename().string().find("introbuild") == std::string::npos) me = fs::absolute(self, ec);
    return me.parent_path() / "introplay";
}

int standalone(const Args& a, const std::string& self, std::ostream& out, std::ostream& err) {
    const fs::path player = a.player ? fs::path(*a.player) : playerBeside(self);
    if (!fs::is_regular_file(player)) {
        err << player.string() << ": no player there (give one with --player)\n";
        return 2;
    }
    host::checkOutputPaths({{"the image", a.positional[0]}, {"the player", player}},
                           {{"-o", *a.output}});
    const IntroImage image = host::loadImageFile(a.positional[0]);
    host::appendImage(player, image, *a.output);
    if (a.verbose) out << "wrote " << *a.output << " (" << player.string() << " with " << a.positional[0] << ")\n";
    return 0;
}

// One HTML file that plays the image in a browser.
int html(const Args& a, std::ostream& out, std::ostream& err) {
    if (!host::web::pagePlayerBuiltIn()) {
        err << "introbuild: the web player is not built in (introbuild was built without "
               "emscripten)\n";
        return 2;
    }
    const fs::path file = a.positional[0];
    host::checkOutputPaths({{"the image", file}}, {{"-o", *a.output}});
    const IntroImage image = host::loadImageFile(file);
    host::web::writePage(
        image, {a.title.value_or(file.stem().string()), file.filename().string(), a.openFiles},
        *a.output);
    if (a.verbose) out << "wrote " << *a.output << "\n";
    return 0;
}

}  // namespace

int runIntrobuild(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                  std::ostream& err) {
    try {
        const Args a = parseIntrobuildArgs(args);
        if (a.answer) return out << *a.answer, 0;
        // The preview writes nothing, and its window takes SIGINT and SIGTERM as a close.
        if (a.command != "preview") host::removeTemporariesOnSignals();
        if (a.command == "build") return build(a, out, err);
        if (a.command == "check") return check(a, out, err);
        if (a.command == "extract") return extract(a, out, err);
        if (a.command == "new") return newCommand(a, out, err);
        if (a.command == "standalone") return standalone(a, self, out, err);
        if (a.command == "preview") return preview(manifestPathOf(a.positional[0]), a.allowFindings, a.allowOutside, err);
        if (a.command == "html") return html(a, out, err);
        if (a.command == "song") return songCommand(a, out, err);
        if (a.command == "colours") return coloursCommand(a, out, terminal(out));
        err << "introbuild: " << a.command << ": not built into this introbuild\n";
    } catch (const host::UsageError& e) {
        err << e.what() << "\n";
    } catch (const ProjectError& e) {
        err << e.what() << "\n";
    } catch (const ImageFileError& e) {
        err << e.what() << "\n";
    } catch (const host::OutputError& e) {
        err << "introbuild: " << e.what() << "\n";
    }
    return 2;
}

}  // namespace intro::authoring
