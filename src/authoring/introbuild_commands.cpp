/*
 * Runs the introbuild subcommands. runIntrobuild parses the options once into Args, then hands
 * them to one command function, which checks its own positional count, does its work through the
 * project and host calls, and returns the exit status. The error types it catches become a line on
 * err and status 2, while status 1 means findings. Verbose messages and the lines of a check go to
 * out; build and extract send their notes to err.
 */
#include "authoring/introbuild_commands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "authoring/input_error.h"
#include "authoring/manifest.h"
#include "authoring/project_build.h"
#include "authoring/project_check.h"
#include "authoring/project_extract.h"
#include "authoring/project_inputs.h"
#include "authoring/project_new.h"
#include "host/appended_image.h"
#include "host/atomic_output.h"
#include "host/image_files.h"
#include "host/output_checks.h"

namespace intro::authoring {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: introbuild new DIR\n"
    "       introbuild build MANIFEST.toml -o IMAGE [--allow-findings] [--allow-outside] "
    "[--verbose]\n"
    "       introbuild check MANIFEST.toml|IMAGE [--allow-outside]\n"
    "       introbuild extract IMAGE DIR [--force]\n"
    "       introbuild standalone IMAGE -o PROGRAM [--player PLAYER]\n";

// One set of options serves every command, so a command ignores flags it has no use for rather
// than refusing them.
struct Args {
    std::vector<std::string> positional;
    std::optional<std::string> output, player;
    bool allowFindings = false, verbose = false, force = false, allowOutside = false;
};

// Reads everything after args[0], the command name. Returns nullopt once it has written the reason
// to err; the caller adds the usage. A lone - counts as positional, and a repeated option keeps
// its last value.
std::optional<Args> parseArgs(const std::vector<std::string>& args, std::ostream& err) {
    Args a;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& s = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // see it again: in -o -v the file name is -v.
        const auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (s == "-o" || s == "--output") {
            if (!value(a.output)) return err << "introbuild: " << s << " needs a file name\n", std::nullopt;
        } else if (s == "--player") {
            if (!value(a.player)) return err << "introbuild: --player needs a file name\n", std::nullopt;
        } else if (s == "--allow-findings") {
            a.allowFindings = true;
        } else if (s == "--verbose" || s == "-v") {
            a.verbose = true;
        } else if (s == "--force") {
            a.force = true;
        } else if (s == "--allow-outside") {
            a.allowOutside = true;
        } else if (s.size() > 1 && s[0] == '-') {
            err << "introbuild: unknown option " << s << "\n";
            return std::nullopt;
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

int build(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1 || !a.output) return err << kUsage, 2;
    const fs::path manifestFile = a.positional[0];
    const Manifest m = readManifestFile(manifestFile, a.allowOutside);
    // The output path is checked along with the manifest's inputs before the build, so a refused
    // path costs no work.
    host::checkOutputPaths(namedInputs(m), {{"-o", *a.output}});
    if (a.verbose) out << "building " << manifestFile.string() << "\n";
    const BuildResult result = buildProject(m, manifestFile.string());
    for (const std::string& n : result.notes) err << n << "\n";
    for (const std::string& f : result.findings) err << f << "\n";
    // Notes never hold back the image; findings do unless allowed, and with --allow-findings the
    // status is 0 even though they were printed.
    if (!result.findings.empty() && !a.allowFindings) {
        err << "introbuild: " << result.findings.size() << (result.findings.size() == 1 ? " finding" : " findings")
            << "; no image written (--allow-findings writes it all the same)\n";
        return 1;
    }
    host::saveImageFile(result.image, *a.output);
    if (a.verbose) out << "wrote " << *a.output << "\n";
    return 0;
}

int check(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) return err << kUsage, 2;
    const fs::path file = a.positional[0];
    CheckReport report;
    // The extension alone decides: .toml, in lower case, is a manifest, and anything else is
    // loaded as an image.
    if (file.extension() == ".toml") {
        const Manifest m = readManifestFile(file, a.allowOutside);
        report = checkManifestInputs(m);
        if (!report.unusable) {
            // The inputs convert: the whole image as built, settings included.
            report.lines.clear();
            const BuildResult result = buildProject(m, file.string());
            report.lines = result.findings;
            // Marks a note so that the status loop can tell it from a finding: "a.toml: text"
            // becomes "a.toml: note: text". This counts on each note having ": " after its first
            // part.
            for (const std::string& n : result.notes) report.lines.push_back(n.substr(0, n.find(": ")) + ": note: " + n.substr(n.find(": ") + 2));
        }
    } else {
        report = checkImageContents(host::loadImageFile(file), file.string());
    }
    for (const std::string& line : report.lines) out << line << "\n";
    // Unusable outranks findings, and a report of notes alone gives 0.
    if (report.unusable) return 2;
    for (const std::string& line : report.lines)
        if (line.find(": note: ") == std::string::npos) return 1;
    return 0;
}

int extract(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 2) return err << kUsage, 2;
    const IntroImage image = host::loadImageFile(a.positional[0]);
    const ExtractResult result =
        extractProject(image, a.positional[1], a.force, {{"the image", a.positional[0]}});
    for (const std::string& n : result.notes) err << a.positional[0] << ": note: " << n << "\n";
    if (a.verbose)
        for (const fs::path& p : result.written) out << "wrote " << p.string() << "\n";
    return 0;
}

int newCommand(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) return err << kUsage, 2;
    const auto written = newProject(a.positional[0]);
    if (a.verbose)
        for (const fs::path& p : written) out << "wrote " << p.string() << "\n";
    return 0;
}

// The player beside this program: the same directory, named introplay.
fs::path playerBeside(const std::string& self) {
    std::error_code ec;
    // On Linux this link names the running program, even when it was found through PATH and self
    // has no directory. If it cannot be read, or its file name does not contain introbuild, self
    // is resolved against the current directory instead.
    fs::path me = fs::read_symlink("/proc/self/exe", ec);
    if (ec || me.filename().string().find("introbuild") == std::string::npos) me = fs::absolute(self, ec);
    return me.parent_path() / "introplay";
}

int standalone(const Args& a, const std::string& self, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1 || !a.output) return err << kUsage, 2;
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

}  // namespace

int runIntrobuild(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                  std::ostream& err) {
    if (args.empty()) return err << kUsage, 2;
    // Parsed before help is recognised, so help followed by an unknown option is still a usage
    // error.
    const auto a = parseArgs(args, err);
    if (!a) return err << kUsage, 2;
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") return out << kUsage, 0;
    // Set up before any command can begin writing an output file.
    host::removeTemporariesOnSignals();
    try {
        if (command == "build") return build(*a, out, err);
        if (command == "check") return check(*a, out, err);
        if (command == "extract") return extract(*a, out, err);
        if (command == "new") return newCommand(*a, out, err);
        if (command == "standalone") return standalone(*a, self, out, err);
    } catch (const ProjectError& e) {
        // The text of a ProjectError already starts with the file, so no program name is put in
        // front, unlike the OutputError below.
        err << e.what() << "\n";
        return 2;
    } catch (const ImageFileError& e) {
        err << e.what() << "\n";
        return 2;
    } catch (const host::OutputError& e) {
        err << "introbuild: " << e.what() << "\n";
        return 2;
    }
    // Reached only when no command matched, since each branch and handler above returns.
    err << "introbuild: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

}  // namespace intro::authoring
