/*
 * Holds the two per-kind tables, size limits and message names, and joins them into the sentence
 * that refuses an oversized file.
 */
#include "authoring/common/input_kind.h"

namespace intro::authoring {

uint64_t inputLimit(InputKind kind) {
    constexpr uint64_t kMiB = 1 << 20;
    switch (kind) {
        case InputKind::Midi:
            return 16 * kMiB;  // controller data can be far more than the notes
        case InputKind::Picture:
            return 32 * kMiB;  // room for metadata and colour profiles
        case InputKind::FontSheet:
            return 4 * kMiB;
        // These kinds share the 1 MiB returned after the switch. There is no default label, so a
        // compiler that warns about unhandled enumerators can point here when a kind is added.
        case InputKind::Manifest:
        case InputKind::Script:
        case InputKind::Mml:
        case InputKind::NoteList:
        case InputKind::PsfFont:
            break;
    }
    return kMiB;
}

const char* inputKindName(InputKind kind) {
    switch (kind) {
        case InputKind::Manifest:
            return "a manifest";
        case InputKind::Script:
            return "a script";
        case InputKind::Picture:
            return "a picture";
        case InputKind::Mml:
            return "an MML song";
        case InputKind::Midi:
            return "a MIDI song";
        case InputKind::NoteList:
            return "a note list";
        case InputKind::PsfFont:
            return "a PSF font";
        case InputKind::FontSheet:
            return "a font sheet";
    }
    // Reached only by a value that is none of the enumerators, since every case returns.
    return "an input";
}

std::string tooLargeReason(InputKind kind) {
    // Every limit is whole mebibytes.
    return "is larger than " + std::to_string(inputLimit(kind) >> 20) + " MiB, the most " +
           inputKindName(kind) + " may be";
}

}  // namespace intro::authoring
