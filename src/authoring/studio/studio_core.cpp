/*
 * Turns manifest text and image bytes into Answers: JSON, plus a blob that the JSON points into by
 * offset and size. Studio keeps the inputs by name between calls, and build and check read them
 * together with the manifest passed in, so inputs have to be added first. The free functions need
 * no Studio. An input that cannot be used arrives as a ProjectError or ImageFileError and becomes
 * a refusal with status 2; other exceptions pass through to the caller.
 */
#include "authoring/studio/studio_core.h"

#include <algorithm>
#include <utility>

#include "authoring/common/input_error.h"
#include "authoring/common/input_kind.h"
#include "authoring/picture/block.h"
#include "authoring/project/build.h"
#include "authoring/project/build_report.h"
#include "authoring/project/check.h"
#include "authoring/project/extract.h"
#include "authoring/project/manifest.h"
#include "authoring/project/new.h"
#include "authoring/song/builder.h"
#include "authoring/studio/json_text.h"
#include "host/dos/dos_program.h"
#include "image/image_file.h"

namespace intro::authoring::studio {

namespace {

// The kinds of input as the page names them, in core.limits and beside each input.
constexpr std::pair<InputKind, const char*> kKindNames[] = {
    {InputKind::Manifest, "manifest"}, {InputKind::Script, "script"}, {InputKind::Picture, "picture"},
    {InputKind::Mml, "mml"},           {InputKind::Midi, "midi"},     {InputKind::NoteList, "notes"},
    {InputKind::PsfFont, "psfFont"},   {InputKind::FontSheet, "fontSheet"},
};

// A kind without an entry in the table gets the general name "input", so a new InputKind needs a
// row there to show up under its own name and in limits().
const char* kindName(InputKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return name;
    return "input";
}

// The caller chooses the severity: "error" for input that cannot be used, "finding" for what a
// build or check has to say about usable input.
std::string jsonFinding(const Finding& f, std::string_view severity) {
    return "{\"file\":" + jsonString(f.file) + ",\"place\":" + jsonString(f.place) +
           ",\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column) +
           ",\"message\":" + jsonString(f.message) + ",\"hint\":" + jsonString(f.hint) +
           ",\"severity\":" + jsonString(severity) + "}";
}

// A line as introbuild prints it, taken apart: "file: place: message: hint",
// the place being a line and column or a byte of the script or the file.
Finding findingOfLine(const std::string& line) {
    // The first ": " ends the file name. A line without one becomes a finding with no file and no
    // place, the whole line being its text.
    const size_t fileEnd = line.find(": ");
    if (fileEnd == std::string::npos) return Finding::of("", "", line);
    std::string rest = line.substr(fileEnd + 2);
    std::string place;
    for (const char* start : {"line ", "script byte ", "byte "}) {
        const size_t placeEnd = rest.find(": ");
        if (rest.starts_with(start) && placeEnd != std::string::npos &&
            rest.find_first_not_of("0123456789, column", std::string_view(start).size()) >= placeEnd) {
            place = rest.substr(0, placeEnd);
            rest = rest.substr(placeEnd + 2);
            break;
        }
    }
    return Finding::of(line.substr(0, fileEnd), place, rest);
}

// The manifest as introbuild reads its file: within a manifest's limit.
Manifest manifestOf(std::string_view text, const std::string& name) {
    // The size is tested before the text is copied and parsed, and the ProjectError thrown here
    // reaches the same handlers as a parse error.
    if (text.size() > inputLimit(InputKind::Manifest))
        throw ProjectError(name + ": " + tooLargeReason(InputKind::Manifest));
    return readManifest(std::string(text), name, "");
}

// What introbuild printed, a line each.
std::string printed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Names a stretch of the answer's blob; the page cuts the bytes out by these two numbers.
std::string part(size_t offset, size_t size) {
    return "{\"offset\":" + std::to_string(offset) + ",\"size\":" + std::to_string(size) + "}";
}

// An input that cannot be used: introbuild prints the one line and exits 2.
Answer refusal(const std::string& line, std::string_view extra = "") {
    // extra holds the keys that are special to one kind of answer, set to their empty values, and
    // must end in a comma because "findings" follows directly. The blob is empty.
    return {"{" + std::string(extra) + "\"findings\":[" + jsonFinding(findingOfLine(line), "error") +
                "],\"notes\":[],\"printed\":" + jsonString(line + "\n") + ",\"status\":2}",
            {}};
}

// Packs the files back to back into one blob. rest is either empty or starts with a comma, as it
// follows the closed list.
Answer filesAnswer(const std::vector<ProjectFile>& files, const std::string& rest) {
    Answer a;
    a.json = "{\"files\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        const ProjectFile& f = files[i];
        // The blob's size before the append is this file's offset: files of 10 and 5 bytes get
        // offsets 0 and 10. Appending first would make each part point past its own bytes.
        a.json += (i ? "," : "") + std::string("{\"name\":") + jsonString(f.name) + ",\"part\":" +
                  part(a.blob.size(), f.bytes.size()) + "}";
        a.blob.insert(a.blob.end(), f.bytes.begin(), f.bytes.end());
    }
    a.json += "]" + rest + "}";
    return a;
}

// Why there is no DOS program to be had: a build without the DOS player.
constexpr const char* kNoDosPlayer =
    "the DOS player is not built in (the studio was built without clang, ld.lld and nasm)";

}  // namespace

// The name may be held as a file or as a picture, so both maps are cleared; a name in neither is
// no error.
void Studio::removeInput(const std::string& name) {
    inputs_.files.erase(name);
    inputs_.pictures.erase(name);
}

void Studio::addFile(const std::string& name, std::span<const uint8_t> bytes) {
    // A name lives in one map at a time. Dropping the picture here, and the file in addPicture,
    // lets the latest input of that name win.
    inputs_.pictures.erase(name);
    // Copies the bytes, so the caller's buffer may go once this returns.
    inputs_.files[name].assign(bytes.begin(), bytes.end());
}

void Studio::addPicture(const std::string& name, size_t width, size_t height, std::span<const uint8_t> rgba) {
    DecodedPicture& p = inputs_.pictures[name];
    // Resets the fields that an earlier picture of this name may have left and that the lines
    // below do not set.
    p = DecodedPicture{};
    p.width = width;
    p.height = height;
    p.rgba.assign(rgba.begin(), rgba.end());
    inputs_.files.erase(name);
}

// Status 0 means the image is in the blob, 1 that it was held back, and 2 (from refusal) that an
// input could not be used.
Answer Studio::build(std::string_view manifest, const BuildOptions& o) const {
    BuildResult result;
    try {
        const Manifest m = manifestOf(manifest, o.manifestName);
        result = buildProject(m, inputs_, o.manifestName);
    } catch (const ProjectError& e) {
        return refusal(e.what(), "\"image\":null,\"budget\":\"\",");
    }
    const BuildReport report = reportBuild(result, o.output, o.allowFindings);
    Answer a;
    std::vector<std::string> lines = report.remarks;
    // report.written is read only when writes() holds; otherwise blob and image stay empty and
    // only the remarks are printed.
    if (report.writes()) {
        a.blob = imageToBytes(result.image);
        lines.push_back(*report.written);
    }
    std::string findings;
    // Listed whether or not the image is written, so an answer with status 0 can carry findings
    // too.
    for (const Finding& f : result.findings) findings += (findings.empty() ? "" : ",") + jsonFinding(f, "finding");
    // The image is the blob's sole content, so its part starts at 0 and spans all of it.
    a.json = "{\"image\":" + (report.writes() ? part(0, a.blob.size()) : std::string("null")) +
             ",\"findings\":[" + findings + "],\"notes\":" + jsonStrings(result.notes) +
             ",\"budget\":" + jsonString(result.budget) + ",\"printed\":" + jsonString(printed(lines)) +
             ",\"status\":" + (report.writes() ? "0" : "1") + "}";
    return a;
}

// The report comes as text lines, which are sorted here into notes and findings; "printed" keeps
// all of them in their first order.
Answer Studio::check(std::string_view manifest, const std::string& manifestName) const {
    CheckReport report;
    try {
        report = checkProject(manifestOf(manifest, manifestName), inputs_, manifestName);
    } catch (const ProjectError& e) {
        return refusal(e.what());
    }
    std::vector<std::string> lines = report.lines, notes;
    std::string findings;
    for (const std::string& line : report.lines) {
        if (isNoteLine(line)) {
            notes.push_back(line);
            continue;
        }
        findings += (findings.empty() ? "" : ",") +
                    jsonFinding(findingOfLine(line), report.unusable ? "error" : "finding");
    }
    // The summary line is added after the loop has sorted report.lines, and only to the printed
    // copy, so it never turns into a finding.
    if (!report.unusable) lines.push_back(report.summary(manifestName));
    return {"{\"findings\":[" + findings + "],\"notes\":" + jsonStrings(notes) +
                ",\"printed\":" + jsonString(printed(lines)) + ",\"status\":" + std::to_string(report.status()) +
                "}",
            {}};
}

Answer extract(std::span<const uint8_t> image, const std::string& imageName, const std::string& folder) {
    ExtractedProject project;
    try {
        // Either step can refuse: reading the bytes as an image throws ImageFileError, taking the
        // project out of it ProjectError. Both give the same shape of answer, with an empty file
        // list.
        project = extractProject(imageFromBytes(image, imageName), folder);
    } catch (const ImageFileError& e) {
        return refusal(e.what(), "\"files\":[],");
    } catch (const ProjectError& e) {
        return refusal(e.what(), "\"files\":[],");
    }
    std::vector<std::string> notes;
    // The prefix gives the notes the "file: note: text" form of printed lines; the same strings
    // serve as "notes" and as "printed".
    for (const std::string& n : project.notes) notes.push_back(imageName + ": note: " + n);
    return filesAnswer(project.files, ",\"findings\":[],\"notes\":" + jsonStrings(notes) +
                                          ",\"printed\":" + jsonString(printed(notes)) + ",\"status\":0");
}

Answer dosProgram(std::span<const uint8_t> image, const std::string& imageName) {
    // Tested before the image is read, so without the player the answer is this refusal even for
    // bytes that are no image.
    if (!host::dos::dosPlayerBuiltIn()) return refusal(kNoDosPlayer, "\"program\":null,");
    Answer a;
    try {
        a.blob = host::dos::makeDosProgram(host::dos::playerProgram(), imageFromBytes(image, imageName));
    } catch (const ImageFileError& e) {
        return refusal(e.what(), "\"program\":null,");
    }
    a.json = "{\"program\":" + part(0, a.blob.size()) +
             ",\"findings\":[],\"notes\":[],\"printed\":\"\",\"status\":0}";
    return a;
}

// With an empty rest the answer has the one key "files": no findings, printed text or status.
Answer starter() { return filesAnswer(starterProject(), ""); }

std::string limits() {
    std::string kinds;
    uint64_t largest = 0;
    for (const auto& [kind, name] : kKindNames) {
        // Each entry ends in a comma, which is right because "input", the largest of the limits,
        // follows the last one.
        kinds += jsonString(name) + ":" + std::to_string(inputLimit(kind)) + ",";
        largest = std::max(largest, inputLimit(kind));
    }
    return "{\"limits\":{" + kinds + "\"input\":" + std::to_string(largest) + ",\"image\":" + std::to_string(kImageFileSize) +
           ",\"pictureSide\":" + std::to_string(kMaxPictureSide) +
           ",\"picturePixels\":" + std::to_string(kMaxPicturePixels) +
           ",\"songNotes\":" + std::to_string(kMaxSongNotes) + "}," +
           // The files the core decodes itself (picture/import.h), as
           // introbuild does: handed over as bytes, they keep an indexed
           // file's own palette.
           "\"pictureKinds\":[" +
           "{\"format\":\"png\",\"extensions\":[\".png\"],\"mime\":\"image/png\"}," +
           "{\"format\":\"jpeg\",\"extensions\":[\".jpg\",\".jpeg\"],\"mime\":\"image/jpeg\"}," +
           "{\"format\":\"bmp\",\"extensions\":[\".bmp\"],\"mime\":\"image/bmp\"}," +
           "{\"format\":\"gif\",\"extensions\":[\".gif\"],\"mime\":\"image/gif\"}," +
           "{\"format\":\"ilbm\",\"extensions\":[\".iff\",\".lbm\",\".ilbm\"],\"mime\":\"image/x-ilbm\"}]," +
           "\"dosUnavailable\":" + (host::dos::dosPlayerBuiltIn() ? std::string("null") : jsonString(kNoDosPlayer)) +
           "}";
}

// Reads only the manifest, not the inputs it names, so it can tell the page which files to fetch
// before any has been added.
Answer inputsOf(std::string_view manifest, const std::string& manifestName) {
    std::vector<ProjectInput> inputs;
    try {
        inputs = projectInputs(manifestOf(manifest, manifestName));
    } catch (const ProjectError& e) {
        return refusal(e.what(), "\"inputs\":[],");
    }
    std::string list;
    for (const ProjectInput& input : inputs) {
        list += (list.empty() ? "{" : ",{") + std::string("\"key\":") + jsonString(input.key) +
                ",\"file\":" + jsonString(input.file) + ",\"kind\":" + jsonString(kindName(input.kind)) +
                ",\"limit\":" + std::to_string(inputLimit(input.kind)) + ",\"place\":" + jsonString(input.place) +
                "}";
    }
    return {"{\"inputs\":[" + list + "],\"findings\":[],\"notes\":[],\"printed\":\"\",\"status\":0}", {}};
}

}  // namespace intro::authoring::studio
