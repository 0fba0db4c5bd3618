/*
 * Turns an argument list into the run of one introbuild command. runIntrobuild parses the
 * arguments, finds the command's name in a table and calls its function with a CommandContext,
 * whose references last for that call. The commands that write check their paths or target folder
 * first, then load or build, and report on out last. Errors travel up as exceptions, and
 * runIntrobuild turns four kinds of them into a line on err and status 2.
 */
#include "authoring/cli/commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "authoring/cli/colours_command.h"
#include "authoring/cli/dos_command.h"
#include "authoring/cli/input_files.h"
#include "authoring/cli/manifest_file.h"
#include "authoring/cli/options.h"
#include "authoring/cli/preview.h"
#include "authoring/cli/project_files.h"
#include "authoring/cli/song_command.h"
#include "authoring/common/input_error.h"
#include "authoring/project/build.h"
#include "authoring/project/build_report.h"
#include "authoring/project/check.h"
#include "authoring/project/extract.h"
#include "authoring/project/manifest.h"
#include "authoring/project/new.h"
#include "host/cli/command_line.h"
#include "host/files/appended_image.h"
#include "host/files/atomic_output.h"
#include "host/files/image_files.h"
#include "host/files/output_checks.h"
#include "host/web/page_writer.h"

namespace intro::authoring {

namespace {

namespace fs = std::filesystem;

using Args = IntrobuildArgs;

// Gives 0 when the outputs are written and 1 when the report holds them back. Either output may be
// asked for alone, or both together.
int build(const CommandContext& c) {
    const auto& [a, self, out, err] = c;
    const fs::path manifestFile = manifestPathOf(a.positional[0]);
    if (!a.output && !a.dos)
        throw host::UsageError(
            "introbuild: build: -o is missing (the image file to write), or --dos (the DOS program to write)");
    // Asked before the manifest is read, so that a build wanting both outputs does not write the
    // image and then find it has no player for the DOS program.
    if (a.dos && !dosPlayerAvailable(err)) return 2;
    const Manifest m = readManifestFile(manifestFile, a.allowOutside);
    std::vector<host::NamedFile> outputs;
    if (a.output) outputs.push_back({"-o", *a.output});
    if (a.dos) outputs.push_back({"--dos", *a.dos});
    // The manifest and each file it names go in as inputs, which is why this waits for the
    // manifest but still comes before any building.
    host::checkOutputPaths(namedInputs(m), outputs);
    if (a.verbose) out << "building " << manifestFile.string() << "\n";
    const BuildResult result = buildProject(m, InputFiles(), manifestFile.string());
    // The report gets a single name: the image's when both are written. a.dos holds a value
    // whenever a.output does not, because the check at the top turned away a call with neither.
    const std::string written = a.output ? *a.output : *a.dos;
    const BuildReport report = reportBuild(result, written, a.allowFindings);
    for (const std::string& line : report.remarks) err << line << "\n";
    // The remarks are already printed here, so a build that is held back still says why, and no
    // output has been touched.
    if (!report.writes()) return 1;
    if (a.output) host::saveImageFile(result.image, *a.output);
    // Written second: if this throws, the image is already saved and the closing line is not
    // printed.
    if (a.dos) writeDosProgramFile(result.image, *a.dos);
    out << *report.written << "\n";
    return 0;
}

// An image for check; a picture or a song given in its place is named for
// what it is, with where it goes.
IntroImage loadImageToCheck(const fs::path& file) {
    try {
        return host::loadImageFile(file);
    } catch (const ImageFileError&) {
        // Tried only after the file has failed to read as an image, so a readable image is not
        // taken for something else.
        if (const auto other = notAManifestFile(file, "an image nor a project's manifest"))
            throw ProjectError(file.string() + ": " + *other);
        // Passes on the original ImageFileError when the file is not recognised as another kind
        // either.
        throw;
    }
}

int check(const CommandContext& c) {
    const Args& a = c.args;
    std::ostream& out = c.out;
    const fs::path file = manifestPathOf(a.positional[0]);
    if (a.verbose) out << "checking " << file.string() << "\n";
    // The extension alone decides, and case counts: intro.toml is checked as a project, while
    // intro.TOML would be read as an image.
    const CheckReport report =
        file.extension() == ".toml"
            ? checkProject(readManifestFile(file, a.allowOutside), InputFiles(), file.string())
            : checkImageContents(loadImageToCheck(file), file.string());
    for (const std::string& line : report.lines) out << line << "\n";
    // An unusable input gets its lines but no summary; status() still gives the exit code.
    if (!report.unusable) out << report.summary(file.string()) << "\n";
    return report.status();
}

int extract(const CommandContext& c) {
    const auto& [a, self, out, err] = c;
    const IntroImage image = host::loadImageFile(a.positional[0]);
    const fs::path dir = a.positional[1];
    const ExtractedProject project = extractProject(image, dir.string());
    // The image's path goes along as an input, so that the writer knows of it when it places the
    // project's files.
    const auto written = writeProjectFiles(dir, project.files, a.force, {{"the image", a.positional[0]}});
    for (const std::string& n : project.notes) err << a.positional[0] << ": note: " << n << "\n";
    if (a.verbose)
        for (const fs::path& p : written) out << "wrote " << p.string() << "\n";
    return 0;
}

int newCommand(const CommandContext& c) {
    const Args& a = c.args;
    std::ostream& out = c.out;
    const fs::path dir = a.positional[0];
    std::error_code ec;
    // An empty directory that already exists will do. On an error is_empty gives false, so a
    // directory that cannot be listed is refused as well.
    if (fs::exists(dir) && !fs::is_empty(dir, ec))
        throw ProjectError(dir.string() + ": is not empty; a new project needs a directory of its own");
    const auto written = writeProjectFiles(dir, starterProject(), false);
    if (a.verbose)
        for (const fs::path& p : written) out << "wrote " << p.string() << "\n";
    return 0;
}

// The player beside this program: the same directory, named introplay.
fs::path playerBeside(const std::string& self) {
    std::error_code ec;
    // The link gives the program's real place even when it was started through PATH or a symbolic
    // link: /opt/intro/introbuild leads to /opt/intro/introplay.
    fs::path me = fs::read_symlink("/proc/self/exe", ec);
    // When the running program is not introbuild, as when a test calls runIntrobuild, the link
    // names that program instead, and the path in self is used.
    if (ec || me.filename().string().find("introbuild") == std::string::npos) me = fs::absolute(self, ec);
    return me.parent_path() / "introplay";
}

int standalone(const CommandContext& c) {
    const auto& [a, self, out, err] = c;
    const fs::path player = a.player ? fs::path(*a.player) : playerBeside(self);
    if (!fs::is_regular_file(player)) {
        err << player.string() << ": no player there (give one with --player)\n";
        return 2;
    }
    // The player is read as well as the image, so both are inputs that the output is checked
    // against. a.output must hold a value here, as it is read without a test.
    host::checkOutputPaths({{"the image", a.positional[0]}, {"the player", player}},
                           {{"-o", *a.output}});
    const IntroImage image = host::loadImageFile(a.positional[0]);
    host::appendImage(player, image, *a.output);
    if (a.verbose) out << "wrote " << *a.output << " (" << player.string() << " with " << a.positional[0] << ")\n";
    return 0;
}

// One HTML file that plays the image in a browser.
int html(const CommandContext& c) {
    const auto& [a, self, out, err] = c;
    if (!host::web::pagePlayerBuiltIn()) {
        err << "introbuild: the web player is not built in (introbuild was built without "
               "emscripten)\n";
        return 2;
    }
    const fs::path file = a.positional[0];
    host::checkOutputPaths({{"the image", file}}, {{"-o", *a.output}});
    const IntroImage image = host::loadImageFile(file);
    // Without --title the page takes the file's name less its extension: for demos/intro.img the
    // title is "intro" and the file name "intro.img".
    host::web::writePage(
        image,
        {a.title.value_or(file.stem().string()), file.filename().string(), a.openFiles,
         a.description.value_or("")},
        *a.output);
    if (a.verbose) out << "wrote " << *a.output << "\n";
    return 0;
}

int previewCommand(const CommandContext& c) {
    return preview(manifestPathOf(c.args.positional[0]), c.args.allowFindings, c.args.allowOutside, c.err);
}

// One row of the command table, tying a name to the function that runs it.
struct Command {
    std::string_view name;  // as options.cpp declares it
    int (*run)(const CommandContext&);
    // Whether it writes files, whose temporaries go on SIGINT and SIGTERM.
    // (The preview writes nothing, and its window takes them as a close.)
    bool writes = true;
};

// Rows are found by exact name, so their order does not matter. A row without a third value has
// writes true; a new command that handles the signals itself must say false.
constexpr Command kCommands[] = {
    {"new", newCommand},
    {"build", build},
    {"check", check},
    {"extract", extract},
    {"standalone", standalone},
    {"preview", previewCommand, false},
    {"html", html},
    {"dos", dosCommand},
    {"song", songCommand},
    {"colours", coloursCommand},
};

}  // namespace

// Exceptions other than the four caught below pass through to the caller.
int runIntrobuild(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                  std::ostream& err) {
    try {
        const Args a = parseIntrobuildArgs(args);
        // The parser may have settled the call by itself; its text is printed and the comma
        // expression gives status 0.
        if (a.answer) return out << *a.answer, 0;
        for (const Command& command : kCommands) {
            if (command.name != a.command) continue;
            // Set up before the command starts, so that a signal during its first write is covered
            // too.
            if (command.writes) host::removeTemporariesOnSignals();
            return command.run({a, self, out, err});
        }
        // Reached when the parser accepts a name that has no row in the table; control then falls
        // through to status 2.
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
