/*
 * Gathers findings and notes about an image or a project into a CheckReport, whose lines then
 * decide the summary and the exit status by whether they carry the note marker. An image goes
 * straight to the limits check and the script lint. A project is checked in two stages: its inputs
 * are converted one by one, so that several bad files can be reported together, and the whole
 * image is built only if they all convert.
 */
#include "authoring/project/check.h"

#include <algorithm>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/build.h"
#include "authoring/project/file_kind.h"
#include "authoring/project/inputs.h"
#include "authoring/script/lint.h"
#include "authoring/script/text.h"
#include "authoring/song/midi.h"
#include "authoring/song/mml.h"
#include "authoring/song/note_list.h"
#include "image/default_image.h"
#include "image/image_check.h"
#include "image/layout.h"

namespace intro::authoring {

// Notes and findings share one list and differ only by this marker, so a finding whose text held
// it would be counted as a note.
bool isNoteLine(const std::string& line) { return line.find(": note: ") != std::string::npos; }

std::string CheckReport::summary(const std::string& name) const {
    const auto notes = std::count_if(lines.begin(), lines.end(), isNoteLine);
    const auto findings = static_cast<long>(lines.size()) - notes;
    const auto count = [](long n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    return name + ": " + (findings ? count(findings, "finding") : "no findings") +
           (notes ? ", " + count(notes, "note") : "");
}

int CheckReport::status() const {
    // Tested first, because a failed input's own line would otherwise count as a finding and give
    // 1. Notes alone give 0.
    if (unusable) return 2;
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !isNoteLine(l); }) ? 1 : 0;
}

CheckReport checkImageContents(const IntroImage& image, const std::string& name) {
    CheckReport report;
    // The script is left to the lint, which says where and why in the
    // author's terms; the rest of the image to the limits check.
    for (const LimitViolation& v : checkImage(image)) {
        if (v.where.empty()) report.lines.push_back(name + ": " + v.message());
    }
    const auto script = image.bytes(layout::kScriptText, layout::kScriptTextSize);
    for (const ScriptFinding& f : lintScript(script, LintContext::of(image))) {
        report.lines.push_back(name + ": script byte " + std::to_string(f.offset) + ": " + f.message);
    }
    return report;
}

CheckReport checkManifestInputs(const Manifest& m, const InputSource& inputs) {
    CheckReport report;
    const IntroImage base = makeDefaultImage();
    LintContext context = LintContext::of(base);
    context.textAfterEndIsFinding = true;
    // Runs one input's conversion and turns its exception into a line, so the inputs after it are
    // still tried. Fetching the bytes is inside the try as well.
    auto attempt = [&](const std::string& file, auto&& work) {
        try {
            work(inputs.bytes(m, projectInput(m, file)));
        } catch (const InputError& e) {
            report.lines.push_back(inputErrorLines(m, file, e));
            report.unusable = true;
        } catch (const ProjectError& e) {
            report.lines.push_back(e.what());
            report.unusable = true;
        }
    };
    // The song comes before the script, because the lint is given the context that songNotes is
    // set in. If the song fails, the context keeps what it took from the built-in image.
    if (m.song) {
        attempt(*m.song, [&](const std::vector<uint8_t>& bytes) {
            std::vector<std::string> notes;
            context.songNotes = convertSong(m, bytes, notes).events.size();
            report.lines.insert(report.lines.end(), notes.begin(), notes.end());
        });
    }
    if (m.script) {
        attempt(*m.script, [&](const std::vector<uint8_t>& bytes) {
            const ConvertedScript script =
                convertScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            for (const ScriptFinding& f : lintScript(script.bytes, context)) {
                report.lines.push_back(*m.script + ": " + script.place(f.offset) + ": " + f.message);
            }
        });
    }
    for (const auto& [slot, file] : m.fonts) {
        // A structured binding cannot be captured by a lambda in C++17, hence the new name for
        // `file`.
        attempt(file, [&, &f = file](const std::vector<uint8_t>& bytes) {
            const LoadedFont font = isFontSheet(f) ? readFontSheet(bytes) : readPsfFont(bytes);
            for (const std::string& w : font.warnings) report.lines.push_back(f + ": note: " + w);
        });
    }
    return report;
}

}  // namespace intro::authoring

namespace intro::authoring {

CheckReport checkProject(const Manifest& m, const InputSource& inputs, const std::string& manifestName) {
    CheckReport report = checkManifestInputs(m, inputs);
    // buildProject would stop with an exception at such an input, and the lines gathered so far
    // would be lost.
    if (report.unusable) return report;
    // The inputs convert: the whole image as built, settings included.
    const BuildResult result = buildProject(m, inputs, manifestName);
    // The build reports on the same inputs again, so keeping the first stage's lines would show
    // notes twice.
    report.lines.clear();
    for (const Finding& f : result.findings) report.lines.push_back(f.text());
    report.lines.insert(report.lines.end(), result.notes.begin(), result.notes.end());
    return report;
}

}  // namespace intro::authoring
