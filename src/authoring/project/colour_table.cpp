/*
 * Lists the built-in palette's entries with a use for each and renders them as console text, an
 * HTML page or a picture. defaultPaletteRows reads the levels from the default image; the
 * renderers take such rows and get the display colour from shownColour, so they agree on it. The
 * page and the picture also choose black or white lettering by the brightness of the swatch.
 */
#include "authoring/project/colour_table.h"

#include <cstdio>

#include "image/default_image.h"
#include "image/layout.h"
#include "pc/rom_fonts.h"

namespace intro::authoring {

namespace {

constexpr const char* kTextColours[16] = {
    "black",      "blue",        "green",       "cyan",       "red",           "magenta",
    "brown",      "light grey",  "dark grey",   "light blue", "light green",   "light cyan",
    "light red",  "light magenta", "yellow",    "white"};

// The first match wins, so entry 0 gets its own text and not the table's "black", and the last
// line takes whatever the ranges leave, such as 56 to 231.
std::string useOf(unsigned entry) {
    if (entry == 0) return "black: the screen before the picture opens, and the wipes";
    if (entry < 16) return kTextColours[entry];
    if (entry <= 55) return "gold ramp for text gradients (Ti n,16)";
    if (entry >= 232 && entry <= 239) return "the bridge's steel: good mask colours";
    if (entry >= 245 && entry <= 252) return "running lights, turned by cycling slot 0";
    return "the built-in picture";
}

std::string hexOf(uint32_t rgb) {
    // Room for the hash, six digits and the closing zero, which is enough as long as rgb keeps to
    // 24 bits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb));
    return text;
}

// Weighs green most and blue least. The weights add up to 1000, so white gives 255000 and the
// limit lies near the middle: pure green gives 149685 and counts as light, pure red gives 76245
// and counts as dark.
bool dark(uint32_t rgb) {
    return (299 * (rgb >> 16 & 255) + 587 * (rgb >> 8 & 255) + 114 * (rgb & 255)) < 128000;
}

}  // namespace

std::vector<PaletteRow> defaultPaletteRows() {
    const IntroImage image = makeDefaultImage();
    std::vector<PaletteRow> rows;
    for (unsigned e = 0; e < 256; ++e) {
        PaletteRow row{e, {}, useOf(e)};
        for (size_t c = 0; c < 3; ++c) row.levels[c] = image.u8(layout::kPicturePalette + 3 * e + c);
        rows.push_back(row);
    }
    return rows;
}

// Fills the two low bits of each channel with the level's top two, so that 63 becomes 255 and not
// 252, and 42 becomes 170. A level above 63 would spill into the neighbouring channel.
uint32_t shownColour(const PaletteRow& row) {
    uint32_t rgb = 0;
    for (const uint8_t v : row.levels) rgb = rgb << 8 | static_cast<uint32_t>((v << 2) | (v >> 4));
    return rgb;
}

std::string paletteTableText(const std::vector<PaletteRow>& rows, bool swatches) {
    std::string out = "entry  shown    levels    use\n";
    for (const PaletteRow& r : rows) {
        char line[96];
        std::snprintf(line, sizeof line, "%5u  %s  %2u,%2u,%2u  ", r.entry, hexOf(shownColour(r)).c_str(),
                      r.levels[0], r.levels[1], r.levels[2]);
        out += line;
        // The block precedes the use text, whose length varies, so the swatches line up.
        if (swatches) {
            const uint32_t rgb = shownColour(r);
            std::snprintf(line, sizeof line, "\x1b[48;2;%u;%u;%um      \x1b[0m ", rgb >> 16 & 255, rgb >> 8 & 255,
                          rgb & 255);
            out += line;
        }
        out += r.use + "\n";
    }
    return out;
}

std::string paletteSheetHtml(const std::vector<PaletteRow>& rows) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>The built-in palette</title><style>"
        "body{font:14px sans-serif;background:#222;color:#eee}"
        "td{width:3.2em;height:2.2em;text-align:center;font:12px monospace}"
        "td.name{width:auto;text-align:left;padding:0 1em}"
        "</style></head><body>\n<h1>The built-in palette</h1>\n"
        "<h2>The sixteen text colours</h2>\n<table>\n";
    const auto cell = [](const PaletteRow& r) {
        const uint32_t rgb = shownColour(r);
        return "<td style=\"background:" + hexOf(rgb) + ";color:" + (dark(rgb) ? "#fff" : "#000") +
               "\" title=\"" + std::to_string(r.entry) + ": " + hexOf(rgb) + ", levels " +
               std::to_string(r.levels[0]) + ", " + std::to_string(r.levels[1]) + ", " +
               std::to_string(r.levels[2]) + " - " + r.use + "\">" + std::to_string(r.entry) + "</td>";
    };
    for (unsigned e = 0; e < 16 && e < rows.size(); ++e)
        out += "<tr>" + cell(rows[e]) + "<td class=\"name\">" + kTextColours[e] + ", " +
               hexOf(shownColour(rows[e])) + "</td></tr>\n";
    out += "</table>\n<h2>Every entry</h2>\n<table>\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % 16 == 0) out += "<tr>";
        out += cell(rows[i]);
        // The second test closes a last row that has fewer than 16 cells.
        if (i % 16 == 15 || i + 1 == rows.size()) out += "</tr>\n";
    }
    return out + "</table>\n</body></html>\n";
}

pc::Frame paletteSheetPicture(const std::vector<PaletteRow>& rows) {
    constexpr int kCellW = 40, kCellH = 24, kColumns = 16;
    pc::Frame f;
    f.width = kColumns * kCellW;
    // Rounds up to whole rows of swatches: 256 entries give 16 rows and 384 pixels, 17 entries
    // give 2 rows and 48.
    f.height = static_cast<int>((rows.size() + kColumns - 1) / kColumns) * kCellH;
    f.pixels.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0);
    const auto font = pc::romFont8x8();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int x0 = static_cast<int>(i % kColumns) * kCellW, y0 = static_cast<int>(i / kColumns) * kCellH;
        const uint32_t rgb = shownColour(rows[i]), ink = dark(rgb) ? 0xFFFFFF : 0x000000;
        const std::string number = std::to_string(rows[i].entry);
        // Centres the 8-pixel digits: a three-digit number starts 8 pixels into the 40-pixel cell.
        const int textX = x0 + (kCellW - 8 * static_cast<int>(number.size())) / 2, textY = y0 + (kCellH - 8) / 2;
        for (int y = 0; y < kCellH; ++y) {
            for (int x = 0; x < kCellW; ++x) {
                uint32_t colour = (x == 0 || y == 0) ? 0x202020 : rgb;  // a thin grid between swatches
                const int gx = x0 + x - textX, gy = y0 + y - textY;
                // gx and gy are negative left of and above the number, so they are tested before
                // they serve as font indexes.
                if (gy >= 0 && gy < 8 && gx >= 0 && gx < 8 * static_cast<int>(number.size())) {
                    const uint8_t bits =
                        font[static_cast<size_t>(static_cast<uint8_t>(number[static_cast<size_t>(gx / 8)])) * 8 +
                             static_cast<size_t>(gy)];
                    // The top bit of a font byte is its leftmost pixel.
                    if (bits >> (7 - gx % 8) & 1) colour = ink;
                }
                f.pixels[static_cast<size_t>(y0 + y) * static_cast<size_t>(f.width) + static_cast<size_t>(x0 + x)] =
                    colour;
            }
        }
    }
    return f;
}

}  // namespace intro::authoring
