#include "textfx/entry_effects.h"

#include "image/layout.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "palette/fades.h"

namespace intro {

namespace {

constexpr int kSlidePasses = 8;
constexpr uint16_t kSlidePassCentis = 10;

// One algorithm for both slides; only the shift differs. Each pass reads the
// font back from the plane, so it carries on from whatever the plane holds.
template <typename Shift>
void slideGlyphs(Player& p, Shift shift) {
    static_assert(kCharGenSize <= layout::kBandWorkSize);
    uint8_t* font = p.image.bytes(layout::kBandWork, kCharGenSize).data();
    for (int pass = 0; pass < kSlidePasses; ++pass) {
        readCharGen(p, font);
        for (size_t i = 0; i < kCharGenSize; ++i) font[i] = shift(font[i]);
        // The change shows only at the end of the pass, after its wait.
        delayCentis(p, kSlidePassCentis);
        writeCharGen(p, font);
    }
}

}  // namespace

void noEntryEffect(Player&) {}

void slideGlyphsRight(Player& p) {
    slideGlyphs(p, [](uint8_t row) { return static_cast<uint8_t>(row >> 1); });
}

void slideGlyphsLeft(Player& p) {
    slideGlyphs(p, [](uint8_t row) { return static_cast<uint8_t>(row << 1); });
}

const std::array<EntryEffect, layout::kEntryEffectCount>& entryEffectTable() {
    static constexpr std::array<EntryEffect, layout::kEntryEffectCount> table{noEntryEffect, fadeToBlack, slideGlyphsRight,
                                                      slideGlyphsLeft};
    return table;
}

}  // namespace intro
