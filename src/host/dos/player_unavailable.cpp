// Built when clang, ld.lld or nasm was not found: introbuild then carries no
// DOS player and `introbuild dos` says so.
#include "host/dos/program_writer.h"

namespace host::dos {

std::span<const uint8_t> playerProgram() { return {}; }

}  // namespace host::dos
