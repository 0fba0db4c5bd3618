// What studio_core.js calls: the inputs handed over one by one, then one
// call that answers; the answer's JSON and bytes stay in the module's memory
// until the next call. Strings cross as UTF-8 with their length.
#include <emscripten/emscripten.h>

#include <exception>
#include <span>
#include <string>

#include "authoring/studio/json_text.h"
#include "authoring/studio/studio_core.h"

namespace {

using intro::authoring::studio::Answer;

// One object holds everything that must outlive a call: the inputs collected so far, the last
// answer, and the limits text, which is worked out once at construction.
struct Module {
    intro::authoring::studio::Studio studio;
    Answer answer;
    std::string limits = intro::authoring::studio::limits();
};

// Built on the first call and kept from then on, so inputs added by one call are there for the
// next.
Module& module() {
    static Module m;
    return m;
}

// The length counts, not a closing zero; a size of zero or less gives an empty string without
// reading p.
std::string text(const char* p, int size) { return size > 0 ? std::string(p, static_cast<size_t>(size)) : ""; }
// A view, not a copy: it must be used up before the call returns to the page.
std::span<const uint8_t> bytes(const uint8_t* p, int size) {
    return size > 0 ? std::span(p, static_cast<size_t>(size)) : std::span<const uint8_t>();
}

// Every call answers; one the core did not foresee says so in the answer.
template <typename Work>
int answer(Work&& work) {
    // Runs the work, keeps its result as the current answer and returns the length of its JSON,
    // which the caller needs to read sc_answer_json.
    Module& m = module();
    try {
        m.answer = work();
    } catch (const std::exception& e) {
        // The assignment above does not happen when the work throws, so the earlier answer is
        // replaced here, blob included, by an object with the single key "failure".
        m.answer = {"{\"failure\":" + intro::authoring::studio::jsonString(e.what()) + "}", {}};
    }
    return static_cast<int>(m.answer.json.size());
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void sc_remove_input(const char* name, int nameSize) {
    module().studio.removeInput(text(name, nameSize));
}

EMSCRIPTEN_KEEPALIVE void sc_add_file(const char* name, int nameSize, const uint8_t* data, int size) {
    module().studio.addFile(text(name, nameSize), bytes(data, size));
}

EMSCRIPTEN_KEEPALIVE void sc_add_picture(const char* name, int nameSize, int width, int height,
                                         const uint8_t* rgba, int size) {
    // A negative side becomes 0; cast straight to size_t it would turn into a huge number.
    module().studio.addPicture(text(name, nameSize), width > 0 ? static_cast<size_t>(width) : 0,
                               height > 0 ? static_cast<size_t>(height) : 0, bytes(rgba, size));
}

EMSCRIPTEN_KEEPALIVE int sc_build(const char* manifest, int size, const char* manifestName, int nameSize,
                                  const char* output, int outputSize, int allowFindings) {
    return answer([&] {
        intro::authoring::studio::BuildOptions o;
        // An empty name leaves the default of BuildOptions in place: "manifest.toml" here,
        // "intro.img" for the output.
        if (nameSize > 0) o.manifestName = text(manifestName, nameSize);
        if (outputSize > 0) o.output = text(output, outputSize);
        o.allowFindings = allowFindings != 0;
        return module().studio.build(text(manifest, size), o);
    });
}

EMSCRIPTEN_KEEPALIVE int sc_check(const char* manifest, int size, const char* manifestName, int nameSize) {
    return answer([&] {
        return module().studio.check(text(manifest, size),
                                     nameSize > 0 ? text(manifestName, nameSize) : "manifest.toml");
    });
}

EMSCRIPTEN_KEEPALIVE int sc_extract(const uint8_t* image, int size, const char* imageName, int nameSize,
                                    const char* folder, int folderSize) {
    // Works on the image passed in alone; the inputs held by the studio are neither read nor
    // changed.
    return answer([&] {
        return intro::authoring::studio::extract(bytes(image, size), text(imageName, nameSize),
                                                 text(folder, folderSize));
    });
}

EMSCRIPTEN_KEEPALIVE int sc_inputs(const char* manifest, int size, const char* manifestName, int nameSize) {
    return answer([&] {
        return intro::authoring::studio::inputsOf(text(manifest, size),
                                                  nameSize > 0 ? text(manifestName, nameSize) : "manifest.toml");
    });
}

EMSCRIPTEN_KEEPALIVE int sc_dos(const uint8_t* image, int size, const char* imageName, int nameSize) {
    return answer([&] { return intro::authoring::studio::dosProgram(bytes(image, size), text(imageName, nameSize)); });
}

EMSCRIPTEN_KEEPALIVE int sc_starter() {
    return answer([] { return intro::authoring::studio::starter(); });
}

// Nothing assigns to limits after construction, so this pointer stays good across later calls.
EMSCRIPTEN_KEEPALIVE const char* sc_limits() { return module().limits.c_str(); }

// The pointer holds until the next call that goes through answer(), which replaces the string.
EMSCRIPTEN_KEEPALIVE const char* sc_answer_json() { return module().answer.json.c_str(); }
// An empty blob may give a null pointer, so the size decides whether there is anything to read.
EMSCRIPTEN_KEEPALIVE const uint8_t* sc_answer_blob() { return module().answer.blob.data(); }
EMSCRIPTEN_KEEPALIVE int sc_answer_blob_size() { return static_cast<int>(module().answer.blob.size()); }

}  // extern "C"
