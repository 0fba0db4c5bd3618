// IFF pictures from pixel-art editors: planar ILBM and chunky PBM, packed
// with ByteRun1 or not, keep their pixels and palette exactly at 320 x 200,
// and their CRNG and CCRT colour ranges become cycling slots with the same
// ranges, rates (as delays in frames) and directions. A damaged file is
// refused in one line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "image/layout.h"
#include "support/introbuild_project.h"

namespace intro::authoring {
namespace {

using namespace layout;

// IFF stores its numbers with the high byte first; be16 keeps the low 16 bits of what it is given.
void be16(std::vector<uint8_t>& out, unsigned v) { out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void be32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// The size written is that of the data alone. An odd chunk gets a zero byte after it that the size
// does not count, so the next chunk starts at an even offset.
void chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    be32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

// ByteRun1, as editors pack a row: runs of three or more repeat, the rest
// goes as it is, 128 bytes at most to a count.
std::vector<uint8_t> byteRun1(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < row.size();) {
        size_t run = 1;
        while (at + run < row.size() && run < 128 && row[at + run] == row[at]) ++run;
        if (run >= 3) {
            // The count byte is 1 - run as a signed byte: 3 gives -2 (0xFE) and 128 gives -127
            // (0x81). The cap of 128 keeps -128 from being written.
            out.push_back(uint8_t(1 - int(run)));
            out.push_back(row[at]);
            at += run;
            continue;
        }
        // The literal stretch stops where three equal bytes begin, so the next turn can pack them.
        // It holds at least one byte, since three equal bytes at its start would have been taken
        // as a run above; so the outer loop moves on each time. The row 7 7 7 9 8 becomes FE 07,
        // then 01 09 08.
        size_t literal = 0;
        while (at + literal < row.size() && literal < 128 &&
               !(at + literal + 2 < row.size() && row[at + literal] == row[at + literal + 1] &&
                 row[at + literal] == row[at + literal + 2]))
            ++literal;
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), row.begin() + long(at), row.begin() + long(at + literal));
        at += literal;
    }
    return out;
}

// The palette the tests paint with; entry 0 black, as the wipes want it.
std::array<uint8_t, 3> colourOf(unsigned i) {
    if (i == 0) return {0, 0, 0};
    // Blue wraps at 256: entry 200 is 200, 55 and 1400 mod 256 = 120.
    return {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
}

struct Range {
    const char* chunk;  // "CRNG" or "CCRT"
    uint8_t low, high;
    int rate;   // CRNG: 16,384 steps 60 times a second; CCRT: microseconds a step
    int flags;  // CRNG: 1 active, 2 reverse; CCRT: the direction, 1, -1 or 0
};

// Describes a picture by its fields and writes it as a whole IFF file on request. A test changes
// fields such as chunky, packed or ranges first and calls bytes() afterwards. The indices must
// hold width x height values.
struct Ilbm {
    size_t width = 320, height = 200;
    bool chunky = false, packed = true;
    unsigned planes = 8;
    std::vector<Range> ranges;
    std::vector<uint8_t> indices;  // width x height

    // Collects the form type and the chunks in form, then puts the FORM header before them, since
    // its size is known only at the end. BMHD comes first: its data starts at byte 20 and is 20
    // bytes long, which puts CMAP at byte 40. The damage test relies on these offsets.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> form;
        const char* type = chunky ? "PBM " : "ILBM";
        form.insert(form.end(), type, type + 4);
        std::vector<uint8_t> bmhd;
        be16(bmhd, unsigned(width));
        be16(bmhd, unsigned(height));
        be32(bmhd, 0);  // x, y
        // Plane count, masking, compression and a pad byte. They are bytes 8 to 11 of the chunk's
        // data.
        bmhd.insert(bmhd.end(), {uint8_t(planes), 0, uint8_t(packed ? 1 : 0), 0});
        be16(bmhd, 0);
        bmhd.insert(bmhd.end(), {10, 11});
        be16(bmhd, 320);
        be16(bmhd, 200);
        chunk(form, "BMHD", bmhd);
        std::vector<uint8_t> cmap;
        // A picture of n planes has 2 to the n colours: 256 entries, 768 bytes, for 8 planes.
        for (unsigned i = 0; i < (1u << planes); ++i) {
            const std::array<uint8_t, 3> c = colourOf(i);
            cmap.insert(cmap.end(), c.begin(), c.end());
        }
        chunk(form, "CMAP", cmap);
        for (const Range& r : ranges) {
            std::vector<uint8_t> data;
            if (std::string(r.chunk) == "CRNG") {
                be16(data, 0);
                be16(data, unsigned(r.rate));
                be16(data, unsigned(r.flags));
                data.insert(data.end(), {r.low, r.high});
            } else {
                // The mask turns a direction of -1 into the 16-bit value 0xFFFF.
                be16(data, unsigned(r.flags) & 0xFFFF);
                data.insert(data.end(), {r.low, r.high});
                // CCRT splits its time into whole seconds and microseconds: 100000 is written as 0
                // and 100000.
                be32(data, uint32_t(r.rate / 1000000));
                be32(data, uint32_t(r.rate % 1000000));
                be16(data, 0);
            }
            chunk(form, r.chunk, data);
        }
        std::vector<uint8_t> body;
        // Rows are packed one at a time, so no run reaches from one row into the next.
        for (size_t y = 0; y < height; ++y) {
            std::vector<uint8_t> row;
            if (chunky) {
                row.assign(indices.begin() + long(y * width), indices.begin() + long((y + 1) * width));
                if (width % 2) row.push_back(0);
            } else {
                // Each plane's row is padded to a multiple of 16 pixels: a width of 320 takes 40
                // bytes, 321 takes 42.
                const size_t planeBytes = (width + 15) / 16 * 2;
                // Plane p holds bit p of each index, with the leftmost pixel in the high bit.
                // Index 200 is 128 + 64 + 8, so it sets its pixel in planes 3, 6 and 7 and no
                // other.
                for (unsigned p = 0; p < planes; ++p) {
                    std::vector<uint8_t> plane(planeBytes);
                    for (size_t x = 0; x < width; ++x)
                        if (indices[y * width + x] >> p & 1) plane[x / 8] |= uint8_t(0x80 >> (x % 8));
                    row.insert(row.end(), plane.begin(), plane.end());
                }
            }
            const std::vector<uint8_t> stored = packed ? byteRun1(row) : row;
            body.insert(body.end(), stored.begin(), stored.end());
        }
        chunk(form, "BODY", body);
        std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
        // The FORM size counts the type and the chunks but not the eight bytes of this header.
        be32(out, uint32_t(form.size()));
        out.insert(out.end(), form.begin(), form.end());
        return out;
    }
};

Ilbm painting() {
    Ilbm p;
    p.indices.resize(p.width * p.height);
    for (size_t i = 0; i < p.indices.size(); ++i) {
        const size_t x = i % p.width, y = i / p.width;
        // The stripe covers x from 120 to 159. Elsewhere neighbours differ by one, which gives
        // stretches to store as they are: x 10, y 2 is index 16.
        p.indices[i] = uint8_t(x / 40 == 3 ? 200 : (x + 3 * y) & 0xFF);  // a flat stripe packs into runs
    }
    p.ranges = {{"CRNG", 32, 47, 4096, 1},     // 15 steps a second, forward
                {"CRNG", 64, 79, 8192, 3},     // 30 a second, reversed
                {"CRNG", 0, 0, 0, 0},          // an editor's empty range
                {"CCRT", 100, 115, 100000, 1},  // a step each 0.1 s, forward
                {"CRNG", 120, 130, 4096, 0}};  // inactive
    return p;
}

TEST_F(Project, AnIlbmKeepsItsPicturePaletteAndColourRanges) {
    struct Form {
        bool chunky, packed;
    };
    for (const Form form : {Form{false, true}, Form{false, false}, Form{true, true}, Form{true, false}}) {
        Ilbm art = painting();
        art.chunky = form.chunky;
        art.packed = form.packed;
        write("art.lbm", art.bytes());
        CommandRun run;
        const auto image = build("picture = \"art.lbm\"\n", &run);
        ASSERT_TRUE(image) << run.err;
        const std::string kind = std::string(form.chunky ? "PBM" : "ILBM") + (form.packed ? " packed" : "");
        // Indices are compared, not colours, so a reader that shows the right picture through a
        // reordered palette fails.
        for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p)
            ASSERT_EQ(image->u8(kPicturePixels + p), art.indices[p]) << kind << " " << p;
        // The image holds 6-bit levels, so the 8-bit colour loses its two low bits: 255 becomes
        // 63.
        for (unsigned e = 0; e < 256; ++e)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(image->u8(kPicturePalette + 3 * e + c), colourOf(e)[c] >> 2) << kind << " " << e;
        // Slot, first, last, delay (70.086 frames a second), direction.
        const std::array<std::array<unsigned, 5>, 5> slots = {{{0, 32, 47, 5, 0},
                                                                {1, 64, 79, 2, 1},
                                                                {2, 100, 115, 7, 0},
                                                                {3, 120, 130, 5, 2},
                                                                {4, 21, 21, 21, 2}}};  // the built-in's own
        for (const auto& [slot, first, last, delay, direction] : slots) {
            EXPECT_EQ(kCycleFirst.get(*image, slot), first) << kind << " slot " << slot;
            EXPECT_EQ(kCycleLast.get(*image, slot), last) << kind << " slot " << slot;
            EXPECT_EQ(kCycleDelay.get(*image, slot), delay) << kind << " slot " << slot;
            EXPECT_EQ(kCycleDirection.get(*image, slot), direction) << kind << " slot " << slot;
        }
        EXPECT_EQ(run.err, path("art.lbm") + ": note: its 4 colour ranges cycle in slots 0 (32 to 47), 1 (64 to 79), "
                                             "2 (100 to 115), 3 (120 to 130, off)\n")
            << kind;
        if (!form.chunky && form.packed) expectRoundTrip(*image, "extracted");
    }
}

TEST_F(Project, AnIlbmsRangesGiveWayToTheManifestAndSayWhatTheyMiss) {
    write("script.txt", "[Ti 1,60]Hello\n");  // text in 60 to 92
    Ilbm art = painting();
    // Adds 140 to 144, 146 to 150 and so on up to 230 to 234. With the four usable ranges of
    // painting() that makes 20; its empty range is not counted.
    for (unsigned i = 0; i < 16; ++i) art.ranges.push_back({"CRNG", uint8_t(140 + i * 6), uint8_t(144 + i * 6), 4096, 1});
    write("art.lbm", art.bytes());
    CommandRun run;
    const auto image = build("script = \"script.txt\"\npicture = \"art.lbm\"\n[[cycle]]\nslot = 1\nfirst = 1\nlast = 9\n",
                             &run);
    ASSERT_TRUE(image) << run.err;
    // The manifest holds slot 1, so the file's ranges fill the slots around it: the first goes to
    // 0, the second to 2.
    EXPECT_EQ(kCycleFirst.get(*image, 0), 32);
    EXPECT_EQ(kCycleFirst.get(*image, 1), 1);  // the manifest's
    EXPECT_EQ(kCycleFirst.get(*image, 2), 64);
    const std::vector<std::string> notes = linesOf(run.err);
    // With slot 1 taken, 15 of the 16 slots are free, so 5 of the 20 ranges are left over. Range 2
    // is counted from one: its entries 64 to 79 lie within the script's 60 to 92.
    ASSERT_EQ(notes.size(), 4u) << run.err;
    EXPECT_TRUE(notes[0].starts_with(path("art.lbm") + ": note: its 20 colour ranges cycle in slots 0 (32 to 47), "
                                                      "2 (64 to 79), 3 (100 to 115)"))
        << notes[0];
    EXPECT_EQ(notes[1], path("art.lbm") + ": note: its colour range 2 (slot 2) turns entries 64 to 79, which the "
                                          "effects also use (entry 0, [palette], picture.reserved or the script's text "
                                          "colours): they will turn with it");
    EXPECT_EQ(notes[2], path("art.lbm") + ": note: 5 of its 20 colour ranges find no slot: an image has 16 cycling "
                                          "slots and the manifest's [[cycle]] tables take 1");
}

TEST_F(Project, ADamagedIlbmIsRefusedInOneLine) {
    const std::vector<uint8_t> good = painting().bytes();
    // Gives each case its own changed copy, so that good stays whole for the next one.
    const auto changed = [&](auto&& change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        std::string says;
    };
    // The offsets follow the layout bytes() writes: form type at 8, the BMHD name at 12 and its
    // data at 20, with the width first, the planes at 20 + 8 and the compression at 20 + 10. Width
    // bytes 0x7F 0xFF read as 32767.
    const Case cases[] = {
        {std::vector<uint8_t>(good.begin(), good.end() - 500), "damaged ILBM (its BODY chunk at byte "},
        {changed([](auto& b) { b.resize(60); }), "damaged ILBM (its CMAP chunk at byte 40 runs past the end of the file)"},
        {changed([](auto& b) { b[12] = 'X'; }), "damaged ILBM (it has no BMHD chunk)"},
        {changed([](auto& b) { b[8] = '8', b[9] = 'S', b[10] = 'V', b[11] = 'X'; }),
         "an IFF file of type 8SVX, not a picture (ILBM or PBM)"},
        {changed([](auto& b) { b[20 + 10] = 2; }), "an ILBM compressed by method 2"},
        {changed([](auto& b) { b[20 + 8] = 24; }), "an ILBM of 24 bit planes; this reads 1 to 8"},
        {changed([](auto& b) { b[20] = 0x7F, b[21] = 0xFF; }), "the picture is 32767 x 200; a picture is at most 16,384 pixels a side"},
        {changed([](auto& b) {
             const size_t body = b.size() - 4;  // inside the last row's packed runs
             b.resize(body);
             // The FORM size is set to the shortened length, as is the BODY size below. With both
             // in step the chunks look whole, and the error has to come from unpacking the rows.
             const uint32_t size = uint32_t(b.size() - 8);
             b[4] = uint8_t(size >> 24), b[5] = uint8_t(size >> 16), b[6] = uint8_t(size >> 8), b[7] = uint8_t(size);
             // The BODY's own size, shortened alike: it is the last chunk.
             for (size_t at = 12; at + 8 <= b.size();) {
                 const uint32_t n = uint32_t(b[at + 4]) << 24 | uint32_t(b[at + 5]) << 16 | uint32_t(b[at + 6]) << 8 | b[at + 7];
                 if (std::string(b.begin() + long(at), b.begin() + long(at) + 4) == "BODY") {
                     const uint32_t m = uint32_t(b.size() - at - 8);
                     b[at + 4] = uint8_t(m >> 24), b[at + 5] = uint8_t(m >> 16), b[at + 6] = uint8_t(m >> 8), b[at + 7] = uint8_t(m);
                     break;
                 }
                 // Steps over the name and size, the data and the pad byte of an odd chunk.
                 at += 8 + n + (n & 1);
             }
         }),
         "damaged ILBM (its packed BODY ends"},
        {changed([](auto& b) {  // CAMG with the HAM flag, before the BODY
             std::vector<uint8_t> camg = {'C', 'A', 'M', 'G', 0, 0, 0, 4, 0, 0, 0x08, 0};
             b.insert(b.begin() + 12, camg.begin(), camg.end());
             // The inserted chunk makes the file 12 bytes longer, so the FORM size is written
             // anew.
             const uint32_t size = uint32_t(b.size() - 8);
             b[4] = uint8_t(size >> 24), b[5] = uint8_t(size >> 16), b[6] = uint8_t(size >> 8), b[7] = uint8_t(size);
         }),
         "a HAM picture"},
    };
    for (const Case& c : cases) {
        write("art.lbm", c.bytes);
        CommandRun run;
        EXPECT_FALSE(build("picture = \"art.lbm\"\n", &run)) << c.says;
        EXPECT_EQ(run.status, 2) << c.says;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // The message points at the manifest's line that names the picture, then at the picture
        // file itself.
        EXPECT_TRUE(lines[0].starts_with(path("manifest.toml") + ": line 1, column 1: picture: " +
                                         path("art.lbm") + ": "))
            << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace intro::authoring
