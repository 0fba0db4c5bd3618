// The kinds of file a project is made of, and how much of each the tools
// read: none is read past what its kind can sensibly hold.
#pragma once

#include <cstdint>
#include <string>

namespace intro::authoring {

enum class InputKind { Manifest, Script, Picture, Mml, Midi, NoteList, PsfFont, FontSheet };

// The most bytes a file of the kind may have, and the kind's name in
// messages ("a script").
uint64_t inputLimit(InputKind kind);
const char* inputKindName(InputKind kind);

// Why a file past its kind's limit is refused, as the file reader says it:
// "is larger than 1 MiB, the most a manifest may be".
std::string tooLargeReason(InputKind kind);

}  // namespace intro::authoring
