// introbuild colours: the built-in palette as the display shows it, named
// where the PC names its text colours, as a table, a page and a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/introbuild_project.h"
#include "support/png_read.h"

namespace intro::authoring {
namespace {

TEST_F(Project, ColoursListTheTextColoursByNameAndEveryEntryAsSwatches) {
    const CommandRun table = introbuild({"colours"});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = linesOf(table.out);
    ASSERT_EQ(lines.size(), 257u);
    const std::pair<size_t, const char*> named[] = {
        {1, "    0  #000000   0, 0, 0  black: the screen before the picture opens, and the wipes"},
        {7, "    6  #aa5500  42,21, 0  brown"},
        {15, "   14  #ffff55  63,63,21  yellow"},
        {16, "   15  #ffffff  63,63,63  white"},
        {17, "   16  #300008  12, 0, 2  gold ramp for text gradients (Ti n,16)"},
        {246, "  245  #ffdb59  63,54,22  running lights, turned by cycling slot 0"},
    };
    for (const auto& [line, text] : named) EXPECT_EQ(lines[line], text);
    EXPECT_EQ(table.out.find('\x1b'), std::string::npos);  // no terminal colours into a pipe

    ASSERT_EQ(introbuild({"colours", "--png", path("p.png"), "--html", path("p.html")}).status, 0);
    const test_png::Picture sheet = test_png::readPng(path("p.png"));
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.width, 640);
    EXPECT_EQ(sheet.height, 384);
    const auto swatch = [&](unsigned entry) {  // a corner of the entry's swatch, clear of its number
        return sheet.pixels[static_cast<size_t>((entry / 16) * 24 + 3) * 640 + (entry % 16) * 40 + 3];
    };
    EXPECT_EQ(swatch(14), 0xFFFF55u);
    EXPECT_EQ(swatch(15), 0xFFFFFFu);
    EXPECT_EQ(swatch(4), 0xAA0000u);
    const std::string page = test_files::slurp(path("p.html"));
    EXPECT_NE(page.find("<td class=\"name\">yellow, #ffff55</td>"), std::string::npos);
    EXPECT_NE(page.find("background:#ffdb59"), std::string::npos);
}

}  // namespace
}  // namespace intro::authoring
