#include "image/cp437.h"

#include <array>
#include <utility>

namespace intro {

namespace {

// What the screen shows for each byte. Entry 00h is the blank it is drawn as.
// clang-format off
constexpr std::array<char32_t, 256> kScreenChars = {
    // 00h-1Fh: the graphic characters of the control range
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h-7Eh: ASCII
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E,
    // 7Fh: the house
    0x2302,
    // 80h-AFh: accented letters, currency, punctuation
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h-DFh: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h-FFh: Greek and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Characters that editors and fonts use for the same shapes; accepted on input.
constexpr std::array<std::pair<char32_t, uint8_t>, 12> kLookAlikes = {{
    {0x25C6, 0x04},  // black diamond for the diamond suit
    {0x25B6, 0x10},  // right- and left-pointing triangles for the pointers
    {0x25C0, 0x11},
    {0x212B, 0x8F},  // angstrom sign for A with ring
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2211, 0xE4},  // n-ary summation for capital sigma
    {0x2126, 0xEA},  // ohm sign for capital omega
    {0x03D5, 0xED},  // phi symbol for small phi
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of, for small epsilon
    {0x22C5, 0xF9},  // dot operator for the bullet operator
}};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Every character of the table lies below U+10000.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the code point that starts at text[pos]; advances pos past it.
// Returns nothing for a malformed sequence (pos is then left unspecified).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<uint8_t>(text[pos++]);
    if (lead < 0x80) return lead;
    int continuation = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;  // a stray continuation byte or F8h-FFh
    }
    for (int i = 0; i < continuation; ++i) {
        if (pos >= text.size()) return std::nullopt;
        const auto b = static_cast<uint8_t>(text[pos++]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

std::string hexCodePoint(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const auto d = static_cast<unsigned>((c >> shift) & 0xF);
        if (d != 0 || !digits.empty() || shift < 16) digits.push_back(kDigits[d]);
    }
    return "U+" + digits;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return kScreenChars[code]; }

std::string cp437ToUtf8(uint8_t code) {
    std::string out;
    appendUtf8(out, kScreenChars[code]);
    return out;
}

std::optional<uint8_t> utf8ToCp437(char32_t ch) {
    if (ch < 0x80) return static_cast<uint8_t>(ch);  // ASCII and the control bytes as they are
    for (std::size_t code = 0x01; code < kScreenChars.size(); ++code) {
        if (kScreenChars[code] == ch) return static_cast<uint8_t>(code);
    }
    for (const auto& [alike, code] : kLookAlikes) {
        if (alike == ch) return code;
    }
    return std::nullopt;
}

std::string Cp437DecodeError::message() const {
    std::string text = "column " + std::to_string(column) + ": ";
    if (kind == Kind::MalformedUtf8) return text + "malformed UTF-8";
    return text + hexCodePoint(character) + " has no place in code page 437";
}

Cp437Line utf8LineToCp437(std::string_view line) {
    Cp437Line result;
    result.bytes.reserve(line.size());
    std::size_t pos = 0;
    std::size_t column = 1;
    while (pos < line.size()) {
        const auto c = nextCodePoint(line, pos);
        if (!c) {
            result.error = Cp437DecodeError{Cp437DecodeError::Kind::MalformedUtf8, column, 0};
            return result;
        }
        const auto code = utf8ToCp437(*c);
        if (!code) {
            result.error = Cp437DecodeError{Cp437DecodeError::Kind::NotInCodePage, column, *c};
            return result;
        }
        result.bytes.push_back(*code);
        ++column;
    }
    return result;
}

std::string cp437RowToUtf8(std::span<const uint8_t> row) {
    std::string out;
    out.reserve(row.size());
    for (const uint8_t code : row) appendUtf8(out, kScreenChars[code]);
    return out;
}

}  // namespace intro
