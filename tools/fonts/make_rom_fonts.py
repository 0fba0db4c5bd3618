#!/usr/bin/env python3
"""Converts Linux console fonts into the ROM fonts of the PC model.

Writes src/pc/rom_fonts_data.cpp: code page 437 in 8 x 8, 8 x 14 and 8 x 16,
256 glyphs each, one byte per glyph row, bit 7 the leftmost pixel.

Each size is built from two PSF fonts of Debian's console-data package:

  base   cp865-8xN: the IBM VGA shapes in code page 865 order. Code page 865
         differs from 437 at 9Bh, 9Dh and AFh only (o slash, O slash and the
         currency sign where 437 has cent, yen and the right guillemet).
  donor  iso01.fNN: a Latin-1 font with a Unicode table whose shapes agree
         with the base font glyph for glyph wherever both have a character.
         The three glyphs the base lacks are taken from it by Unicode.

A font with a Unicode table is always read through that table; one without
is taken to be in its code page's order, which is checked against Python's
codec for that code page. The character each code shows is read from
src/image/cp437.cpp, so the fonts and the text conversion cannot disagree.

Run from anywhere:
  tools/fonts/make_rom_fonts.py                 # from the copies in assets/fonts/console-data
  tools/fonts/make_rom_fonts.py --fonts-dir /usr/share/consolefonts
  tools/fonts/make_rom_fonts.py --check         # exit 1 if the committed file is stale
"""

import argparse
import gzip
import hashlib
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_FONTS_DIR = ROOT / "assets" / "fonts" / "console-data"
CP437_SOURCE = ROOT / "src" / "image" / "cp437.cpp"
OUTPUT = ROOT / "src" / "pc" / "rom_fonts_data.cpp"

# (height, function name, base font and its code page, donor font)
SIZES = [
    (8, "romFont8x8", "cp865-8x8.psf.gz", "cp865", "iso01.f08.psf.gz"),
    (14, "romFont8x14", "cp865-8x14.psf.gz", "cp865", "iso01.f14.psf.gz"),
    (16, "romFont8x16", "cp865-8x16.psf.gz", "cp865", "iso01.f16.psf.gz"),
]

PSF1_MAGIC = b"\x36\x04"
PSF2_MAGIC = b"\x72\xb5\x4a\x86"


class Font:
    def __init__(self, name, height, glyphs, unicode_map):
        self.name = name
        self.height = height
        self.glyphs = glyphs  # list of bytes objects, one per glyph
        self.unicode_map = unicode_map  # code point -> glyph index (first glyph listing it), or None

    def glyph_for(self, code_point):
        index = self.unicode_map.get(code_point)
        return None if index is None else self.glyphs[index]


def fail(message):
    sys.exit(f"make_rom_fonts: {message}")


def read_psf(path):
    data = path.read_bytes()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == PSF1_MAGIC:
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        width, row_bytes, offset = 8, 1, 4
        has_table = bool(mode & 0x06)
    elif data[:4] == PSF2_MAGIC:
        _, offset, flags, count, glyph_bytes, height, width = struct.unpack("<7I", data[4:32])
        row_bytes = (width + 7) // 8
        if glyph_bytes != height * row_bytes:
            fail(f"{path.name}: inconsistent glyph size")
        has_table = bool(flags & 0x01)
    else:
        fail(f"{path.name}: not a PSF font")
    if width != 8:
        fail(f"{path.name}: glyphs are {width} pixels wide, not 8")
    size = height * row_bytes
    end = offset + count * size
    if len(data) < end:
        fail(f"{path.name}: truncated")
    glyphs = [data[offset + i * size : offset + (i + 1) * size] for i in range(count)]
    table = None
    if has_table:
        table = (read_psf1_table if data[:2] == PSF1_MAGIC else read_psf2_table)(data[end:], count)
    return Font(path.name, height, glyphs, table)


def read_psf1_table(data, count):
    """Entries are UCS-2 words; FFFEh starts a sequence, FFFFh ends a glyph."""
    table, glyph, in_sequence = {}, 0, False
    for (value,) in struct.iter_unpack("<H", data[: len(data) // 2 * 2]):
        if glyph >= count:
            break
        if value == 0xFFFF:
            glyph, in_sequence = glyph + 1, False
        elif value == 0xFFFE:
            in_sequence = True  # combining sequences name no single character
        elif not in_sequence:
            table.setdefault(value, glyph)
    return table


def read_psf2_table(data, count):
    """Entries are UTF-8; FEh starts a sequence, FFh ends a glyph."""
    table, glyph = {}, 0
    for entry in data.split(b"\xff")[:count]:
        singles = entry.split(b"\xfe")[0]
        for ch in singles.decode("utf-8"):
            table.setdefault(ord(ch), glyph)
        glyph += 1
    return table


def read_cp437_table():
    """The character each code shows, from the text conversion's own table."""
    source = CP437_SOURCE.read_text()
    match = re.search(r"kScreenChars = \{(.*?)\};", source, re.S)
    if not match:
        fail(f"no kScreenChars table in {CP437_SOURCE}")
    body = re.sub(r"//[^\n]*", "", match.group(1))
    chars = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(chars) != 256:
        fail(f"kScreenChars has {len(chars)} entries, not 256")
    # Cross-check against Python's codec where it gives the screen's characters
    # (it keeps 00h-1Fh and 7Fh as control characters).
    for code in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
        if chars[code] != ord(bytes([code]).decode("cp437")):
            fail(f"kScreenChars[{code:02X}h] = U+{chars[code]:04X} disagrees with the cp437 codec")
    return chars


def build_font(height, base, base_codepage, donor, cp437):
    """Returns (256 glyphs, the codes taken from the donor)."""
    if base.height != height or donor.height != height:
        fail(f"{base.name} / {donor.name}: expected {height} rows")
    glyphs, patched = [], []
    for code in range(256):
        wanted = cp437[code]
        if base.unicode_map is not None:
            glyph = base.glyph_for(wanted)
            # The code page's own control range is listed under the controls.
            if glyph is None and code < 0x20:
                glyph = base.glyph_for(code)
        elif code < 0x80 or ord(bytes([code]).decode(base_codepage)) == wanted:
            glyph = base.glyphs[code]  # same character at the same place in both code pages
        else:
            glyph = None
        if code == 0x00:
            glyph = base.glyphs[0]  # the blank drawn for 00h, whatever a table calls it
        if glyph is None:
            glyph = donor.glyph_for(wanted)
            if glyph is None:
                fail(f"neither {base.name} nor {donor.name} has U+{wanted:04X} for {code:02X}h")
            patched.append(code)
        glyphs.append(glyph)
    return glyphs, patched


def verify_font(name, glyphs, donor, cp437, patched):
    """The checks that would catch a shifted table or a wrong donor."""
    height = len(glyphs[0])
    blank, full = bytes(height), b"\xff" * height
    for code in (0x00, 0x20, 0xFF):
        if glyphs[code] != blank:
            fail(f"{name}: glyph {code:02X}h is not blank")
    if glyphs[0xDB] != full:
        fail(f"{name}: glyph DBh is not a full block")
    if len(set(glyphs[0x21:0x7F])) != 0x7F - 0x21:
        fail(f"{name}: two printable ASCII glyphs are the same")
    # The donor must agree with the base wherever both have the character,
    # or its three glyphs would not match the rest of the font.
    shared = disagree = 0
    for code in range(1, 256):
        if code in patched:
            continue
        other = donor.glyph_for(cp437[code])
        if other is not None:
            shared += 1
            disagree += other != glyphs[code]
    if shared < 100 or disagree:
        fail(f"{name}: {donor.name} disagrees with the base on {disagree} of {shared} glyphs")
    return shared


def render_cpp(fonts, sources):
    lines = [
        "// Generated by tools/fonts/make_rom_fonts.py; do not edit. To regenerate,",
        "// see assets/fonts/README.md.",
        "//",
        "// Code page 437 glyphs converted from the PSF console fonts of Debian's",
        "// console-data package (GNU GPL version 2):",
    ]
    for name, digest in sources:
        lines.append(f"//   {name}  sha256 {digest}")
    lines += [
        "",
        "// clang-format off",
        "",
        "#include <array>",
        "",
        '#include "pc/rom_fonts.h"',
        "",
        "namespace pc {",
        "",
        "namespace {",
        "",
    ]
    for height, function, glyphs, patched in fonts:
        lines.append(f"// 8 x {height}; glyphs {', '.join(f'{c:02X}h' for c in patched)} "
                     "from the Latin-1 font of the same size")
        lines.append(f"constexpr std::array<uint8_t, {256 * height}> k{function[0].upper()}{function[1:]} = {{")
        for code, glyph in enumerate(glyphs):
            row = ", ".join(f"0x{b:02X}" for b in glyph)
            lines.append(f"    {row},  // {code:02X}h")
        lines.append("};")
        lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    for height, function, _, _ in fonts:
        lines.append(f"std::span<const uint8_t> {function}() "
                     f"{{ return k{function[0].upper()}{function[1:]}; }}")
    lines += ["", "}  // namespace pc", "", "// clang-format on", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--fonts-dir", type=Path, default=DEFAULT_FONTS_DIR,
                        help="directory holding the PSF fonts (default: %(default)s)")
    parser.add_argument("--output", type=Path, default=OUTPUT)
    parser.add_argument("--check", action="store_true",
                        help="compare with the existing output instead of writing it")
    args = parser.parse_args()

    cp437 = read_cp437_table()
    fonts, sources = [], []
    for height, function, base_name, base_codepage, donor_name in SIZES:
        paths = [args.fonts_dir / base_name, args.fonts_dir / donor_name]
        for path in paths:
            if not path.is_file():
                fail(f"{path}: not found")
            sources.append((path.name, hashlib.sha256(path.read_bytes()).hexdigest()))
        base, donor = (read_psf(path) for path in paths)
        glyphs, patched = build_font(height, base, base_codepage, donor, cp437)
        shared = verify_font(function, glyphs, donor, cp437, patched)
        print(f"{function}: {base.name}, {', '.join(f'{c:02X}h' for c in patched)} from "
              f"{donor.name} (agrees on all {shared} shared glyphs)", file=sys.stderr)
        fonts.append((height, function, glyphs, patched))

    text = render_cpp(fonts, sources)
    if args.check:
        if not args.output.is_file() or args.output.read_text() != text:
            fail(f"{args.output} is out of date; run {Path(__file__).name} again")
        print(f"{args.output}: up to date", file=sys.stderr)
        return
    args.output.write_text(text)
    print(f"wrote {args.output}", file=sys.stderr)


if __name__ == "__main__":
    main()
