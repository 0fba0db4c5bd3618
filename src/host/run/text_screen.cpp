/*
 * Converts between UTF-8 text and the grid of code page 437 bytes that a run starts on and leaves
 * behind. Inward, a file is read under a size cap, split into lines, decoded, tab-expanded and
 * checked against the grid before its cells are copied, and what does not fit ends in a
 * UsageError. Outward, rows are read from the Vga cell by cell. Nothing is kept between calls.
 */
#include "host/run/text_screen.h"

#include <cstring>
#include <vector>

#include "host/files/usage_error.h"
#include "host/files/input_file.h"
#include "image/cp437.h"

namespace host {

namespace {

constexpr int kTabStop = 8;

// Copies bytes without conversion, so the text has to be ASCII to show as written; what passes the
// last column is dropped.
void putLine(DosScreen& screen, int row, std::string_view text) {
    for (size_t i = 0; i < text.size() && i < kTextColumns; ++i)
        screen.characters[row][i] = static_cast<uint8_t>(text[i]);
}

// `line` counts from 1, so callers add one to their row index.
[[noreturn]] void fail(const std::string& name, size_t line, const std::string& what) {
    throw UsageError("introplay: " + name + ": line " + std::to_string(line) + ", " + what);
}

}  // namespace

DosScreen defaultDosScreen() {
    DosScreen screen;
    std::memset(screen.characters, ' ', sizeof screen.characters);
    putLine(screen, 0, "C:\\>CD INTROS");
    putLine(screen, 2, "C:\\INTROS>INTROPLAY");
    screen.cursorRow = 3;
    screen.cursorColumn = 0;
    return screen;
}

DosScreen dosScreenFromText(std::string_view text, const std::string& name) {
    DosScreen screen;
    // The array has no initialiser, so cells that no line reaches would otherwise be
    // indeterminate.
    std::memset(screen.characters, ' ', sizeof screen.characters);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // A final "\n" adds no line of its own: "A\n" is one line, "A\n\n" two.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Blank lines past the last row do no harm; text there does not fit.
    while (lines.size() > kTextRows && lines.back().find_first_not_of(" \t") == std::string_view::npos)
        lines.pop_back();
    if (lines.size() > kTextRows)
        fail(name, kTextRows + 1, "column 1: the screen has only " + std::to_string(kTextRows) + " lines");

    int lastLength = 0;
    for (size_t row = 0; row < lines.size(); ++row) {
        const intro::Cp437Line decoded = intro::utf8LineToCp437(lines[row]);
        if (!decoded) fail(name, row + 1, decoded.error->message());
        std::vector<uint8_t> cells;
        for (const uint8_t b : decoded.bytes) {
            if (b == '\t') {
                // At least one space is written: a tab after 3 cells fills to 8, one after 8 fills
                // to 16.
                do cells.push_back(' ');
                while (cells.size() % kTabStop != 0);
            } else {
                cells.push_back(b);
            }
        }
        while (cells.size() > kTextColumns && cells.back() == ' ') cells.pop_back();
        // Columns are counted in decoded cells, not UTF-8 bytes, and only blanks beyond the last
        // column have been dropped.
        if (cells.size() > kTextColumns)
            fail(name, row + 1,
                 "column " + std::to_string(kTextColumns + 1) + ": the line is longer than " +
                     std::to_string(kTextColumns) + " columns");
        std::copy(cells.begin(), cells.end(), screen.characters[row]);
        // Trailing spaces that fit still count, so on a full screen the cursor stands after a
        // prompt's final space.
        lastLength = static_cast<int>(cells.size());
    }
    if (lines.size() < kTextRows) {
        screen.cursorRow = static_cast<int>(lines.size());
        screen.cursorColumn = 0;
    } else {
        screen.cursorRow = kTextRows - 1;
        // A last row of 80 cells would put the cursor at column 80, outside the grid, so it stays
        // on 79.
        screen.cursorColumn = std::min(lastLength, kTextColumns - 1);
    }
    return screen;
}

DosScreen loadDosScreen(const std::filesystem::path& path) {
    // A screen's worth of text is small; a huge file is not a screen.
    constexpr uint64_t kMaxBytes = 1 << 20;
    std::vector<uint8_t> bytes;
    try {
        bytes = readInputFile(path, kMaxBytes, "a text screen");
    } catch (const InputFileError& e) {
        throw UsageError(std::string("introplay: --dos-screen") + (e.path().empty() ? ": " : " ") +
                         e.what());
    }
    // The view only borrows `bytes`, which is enough because the returned screen holds its own
    // copies.
    return dosScreenFromText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path.string());
}

std::string textRowUtf8(const pc::Vga& vga, int row) {
    uint8_t cells[kTextColumns];
    for (int c = 0; c < kTextColumns; ++c) cells[c] = vga.textCharacter(row, c);
    std::string text = intro::cp437RowToUtf8(cells);
    const size_t end = text.find_last_not_of(' ');
    // A blank row has no last character and becomes an empty string, so textScreenUtf8 still gives
    // it a line.
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string textScreenUtf8(const pc::Vga& vga) {
    std::string all;
    for (int row = 0; row < kTextRows; ++row) all += textRowUtf8(vga, row) + "\n";
    return all;
}

}  // namespace host
