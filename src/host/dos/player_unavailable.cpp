// Built when clang, ld.lld or nasm was not found: introbuild and the studio
// then carry no DOS player, and `introbuild dos` and the studio say so.
#include "host/dos/dos_program.h"

namespace host::dos {

std::span<const uint8_t> playerProgram() { return {}; }

}  // namespace host::dos
