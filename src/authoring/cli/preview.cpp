/*
 * Builds a project for a live window and builds it again on request, turning failures into printed
 * messages so that playback can go on. The first build is made before the window runs, and without
 * it the command ends with an exit status. The same source object then serves the window, keeping
 * between loads the list of files to watch and whether any build has succeeded.
 */
#include "authoring/cli/preview.h"

#include <regex>
#include <sstream>

#include "authoring/cli/input_files.h"
#include "authoring/project/build.h"
#include "host/run/run_options.h"
#include "host/files/atomic_output.h"
#include "host/cli/front_ends.h"
#include "host/run/text_screen.h"

namespace intro::authoring {

namespace fs = std::filesystem;

// The watch list starts with the manifest, so there is a file to watch even if the first load
// cannot parse it. It copies the member, not the moved-from parameter, and relies on manifest_
// being declared before inputs_.
ProjectSource::ProjectSource(fs::path manifest, bool allowFindings, bool allowOutside)
    : manifest_(std::move(manifest)),
      allowFindings_(allowFindings),
      allowOutside_(allowOutside),
      inputs_{manifest_} {}

std::string ProjectSource::title() const { return "introbuild preview - " + manifest_.string(); }

std::optional<IntroImage> ProjectSource::load(std::ostream& messages) {
    try {
        const Manifest m = readManifestFile(manifest_, allowOutside_);
        // The list is replaced only once the manifest has been read, so a broken manifest keeps
        // the earlier one. It is filled before the build, which may throw over one of these very
        // files.
        inputs_ = {manifest_};
        for (const ProjectInput& input : projectInputs(m)) inputs_.push_back(input.file);

        BuildResult result = buildProject(m, InputFiles(), manifest_.string());
        for (const std::string& n : result.notes) messages << editorStyle(n) << "\n";
        for (const Finding& f : result.findings) messages << editorStyle(f.text()) << "\n";
        messages << std::flush;
        // Reaching this point means the inputs could be used; findings alone are a lesser failure,
        // and preview exits with 1 for them rather than 2.
        unusable_ = false;
        if (!result.findings.empty() && !allowFindings_) {
            messages << "introbuild: " << result.findings.size()
                     << (result.findings.size() == 1 ? " finding" : " findings")
                     << (built_ ? "; the build before plays on" : "; nothing to play")
                     << " (--allow-findings plays it all the same)\n"
                     << std::flush;
            return std::nullopt;
        }
        // Never cleared again, as it only tells whether an earlier build exists to play on.
        built_ = true;
        return std::move(result.image);
    } catch (const ProjectError& e) {
        // The inputs named so far stay watched, so that mending them counts.
        messages << editorStyle(e.what()) << "\n" << std::flush;
        unusable_ = true;
        return std::nullopt;
    }
}

std::string editorStyle(const std::string& finding) {
    static const std::regex lineAndColumn("^(.+?): line ([0-9]+), column ([0-9]+): ");
    static const std::regex lineOnly("^(.+?): line ([0-9]+): ");
    // An error of several lines (every character a script cannot hold) is
    // turned line by line.
    if (const size_t end = finding.find('\n'); end != std::string::npos)
        return editorStyle(finding.substr(0, end)) + "\n" + editorStyle(finding.substr(end + 1));
    std::string out = std::regex_replace(finding, lineAndColumn,
                                         "$1:$2:$3: ", std::regex_constants::format_first_only);
    if (out == finding)
        out = std::regex_replace(finding, lineOnly,
                                 "$1:$2: ", std::regex_constants::format_first_only);
    return out;
}

int preview(const fs::path& manifest, bool allowFindings, bool allowOutside, std::ostream& err) {
    // The window exists only if main registered it, which depends on INTRO_WINDOW.
    const std::unique_ptr<host::FrontEnd> window = host::makeFrontEnd("window");
    if (!window) {
        err << "introbuild: the preview needs the window player, which is not built in\n";
        return 2;
    }
    ProjectSource source(manifest, allowFindings, allowOutside);
    const std::optional<IntroImage> first = source.load(err);
    if (!first) return source.unusable() ? 2 : 1;
    const host::Options options;
    const host::DosScreen screen = host::defaultDosScreen();
    // What the intro writes through DOS (its last carriage return) is for a
    // terminal that shows a run's end, not for an author's.
    std::ostringstream dosOutput;
    try {
        // The source has already loaded once, so a later failed load reports that the build before
        // plays on.
        window->run({*first, screen, options, dosOutput, &source});
    } catch (const host::OutputError& e) {
        err << "introbuild: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace intro::authoring
