/*
 * Checks the DOS text screen in both directions: text in UTF-8 becomes a DosScreen of CP437 cells
 * with a cursor, and the cells of a pc::Vga come back as UTF-8 rows. The DosScreen tests mostly
 * compare rows through a helper that trims trailing blanks. Text that cannot be placed has to
 * raise a UsageError that tells its position.
 */
#include "host/run/text_screen.h"

#include <gtest/gtest.h>

#include "host/cli/options.h"
#include "pc/vga.h"

namespace {

using host::DosScreen;
using host::dosScreenFromText;

// A blank row gives an empty string: find_last_not_of returns npos, and npos + 1 wraps to 0.
std::string row(const DosScreen& s, int r) {
    std::string text(reinterpret_cast<const char*>(s.characters[r]), host::kTextColumns);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(DosScreenTest, TheDefaultScreenShowsThePromptAndTheCommandWithTheCursorBelow) {
    const DosScreen s = host::defaultDosScreen();
    EXPECT_EQ(row(s, 0), "C:\\>CD INTROS");
    EXPECT_EQ(row(s, 2), "C:\\INTROS>INTROPLAY");
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(s.cursorColumn, 0);
}

TEST(DosScreenTest, TextBecomesScreenBytesAndPlacesTheCursor) {
    // The byte-order mark is a literal of its own because the C after it is a hex digit and would
    // be read into the last escape.
    const DosScreen s = dosScreenFromText(
        "\xEF\xBB\xBF"
        "C:\\>ver\r\n\nMS-DOS \xE2\x94\x80\xE2\x96\x88\ta\n",
        "d.txt");
    EXPECT_EQ(row(s, 0), "C:\\>ver");  // byte-order mark and CR dropped
    EXPECT_EQ(row(s, 1), "");
    EXPECT_EQ(row(s, 2), "MS-DOS \xC4\xDB       a");  // box drawing in CP437; tab to column 16
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(s.cursorColumn, 0);

    std::string full;
    for (int i = 0; i < 25; ++i) full += "line " + std::to_string(i) + "\n";
    full += "\n   \n";  // blank lines past the screen do no harm
    // The 25 lines fill rows 0 to 24, so the newline after the last one has no row to move the
    // cursor to.
    const DosScreen last = dosScreenFromText(full, "d.txt");
    EXPECT_EQ(row(last, 24), "line 24");
    EXPECT_EQ(last.cursorRow, 24);
    EXPECT_EQ(last.cursorColumn, 7);  // behind the text of the last row

    // Blanks past column 80 are dropped, while an 81st visible character is an error.
    EXPECT_EQ(dosScreenFromText(std::string(80, 'x') + "    \n", "d.txt").characters[0][79], 'x');
}

TEST(DosScreenTest, TextThatDoesNotFitIsAUsageErrorNamingFileLineAndColumn) {
    std::string tooMany;
    for (int i = 0; i < 26; ++i) tooMany += "x\n";
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"ok\nab\xE2\x82\xAC", "d.txt: line 2, column 3: U+20AC"},
        {"\xFF", "d.txt: line 1, column 1"},
        {std::string(81, 'x'), "d.txt: line 1, column 81"},
        {tooMany, "d.txt: line 26"},
    };
    // Columns count characters from 1, not bytes: the euro sign after "ab" is column 3.
    for (const auto& c : cases) {
        try {
            dosScreenFromText(c.text, "d.txt");
            ADD_FAILURE() << c.expected;
        } catch (const host::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(TextScreenTest, RowsComeOutAsUtf8WithTrailingBlanksTrimmed) {
    pc::Vga vga;
    vga.setMode(0x03);
    vga.setTextCell(0, 0, 0x01, 0x07);
    vga.setTextCell(0, 1, 'A', 0x07);
    vga.setTextCell(0, 2, 0x00, 0x07);  // character 0 shows blank
    vga.setTextCell(0, 3, 0xB0, 0x07);
    vga.setTextCell(24, 79, 'z', 0x07);
    EXPECT_EQ(host::textRowUtf8(vga, 0),
              "\xE2\x98\xBA"
              "A \xE2\x96\x91");
    const std::string all = host::textScreenUtf8(vga);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 25);
    // The last 82 characters are row 23's newline, 79 blanks, the z and the final newline; blanks
    // before a character stay.
    EXPECT_EQ(all.substr(all.size() - 82), "\n" + std::string(79, ' ') + "z\n");
}

}  // namespace
