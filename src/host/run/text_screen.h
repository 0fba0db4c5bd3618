// The DOS text screen around a run: the screen the intro starts on, and the
// screen it leaves, as UTF-8 text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/vga.h"

namespace host {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;

struct DosScreen {
    uint8_t characters[kTextRows][kTextColumns];
    int cursorRow = 0;
    int cursorColumn = 0;
};

// What a DOS user saw when they started an intro: the prompt and the command,
// the cursor on the line below.
DosScreen defaultDosScreen();

// Up to 25 lines of UTF-8 ("\n" or "\r\n" ends a line, tabs stop every 8
// columns); the cursor goes to column 0 of the line after the last one (on
// the last row, behind its text). Throws UsageError naming `name`, the line
// and the column of what does not fit.
DosScreen dosScreenFromText(std::string_view text, const std::string& name);
DosScreen loadDosScreen(const std::filesystem::path& path);

// One row of the text screen as UTF-8, trailing blanks trimmed.
std::string textRowUtf8(const pc::Vga& vga, int row);
// The 25 rows, each ended by "\n".
std::string textScreenUtf8(const pc::Vga& vga);

}  // namespace host
