# cmake -DINPUT=player.bin -DOUTPUT=file.cpp -P DosPlayerData.cmake: the DOS
# player's bytes as the array host::dos::playerProgram() returns.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Made by the build from dos/player.bin.\n"
  "#include \"host/dos/dos_program.h\"\n\n"
  "namespace host::dos {\n\n"
  "namespace {\nconst uint8_t kPlayer[${size}] = {\n${bytes}\n};\n}  // namespace\n\n"
  "std::span<const uint8_t> playerProgram() { return kPlayer; }\n\n"
  "}  // namespace host::dos\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
