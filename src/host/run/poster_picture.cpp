/*
 * Plays an image in a Session without keys while an observer compares its pictures with the
 * image's own pixels and palette. PosterSearch keeps up to three candidates as pictures arrive,
 * and posterPicture runs the Session slice by slice until the best kind turns up, the intro ends,
 * time runs out or emulated time stands still. It then returns the best candidate it has.
 */
#include "host/run/poster_picture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "image/layout.h"

namespace host {
namespace {

namespace layout = intro::layout;

constexpr int kWidth = static_cast<int>(layout::kPictureWidth);
constexpr int kHeight = static_cast<int>(layout::kPictureHeight);
// The rows one copy of the band's work buffer covers on the screen.
constexpr int kBandRows =
    static_cast<int>((layout::kBandWorkSize + layout::kPictureWidth - 1) / layout::kPictureWidth);
// The loop looks at found_ only between slices, so this bounds how far the run goes on after a
// hit.
constexpr uint64_t kSliceNs = 100'000'000;

// The 8-bit level the DAC shows for a 6-bit one.
constexpr uint32_t dacLevel(uint8_t v) {
    const uint32_t six = v & 0x3Fu;
    // Repeating the top two bits at the bottom stretches the range to its full width: 63 becomes
    // 252 + 3 = 255, and 0 stays 0.
    return (six << 2) | (six >> 4);
}

// The entries that the image's cycling slots move: none of an off slot, the
// range first..last (mod 256) of any other, and all 256 where first equals
// last (such a slot rotates every entry but first).
std::array<bool, 256> cycledEntries(const intro::IntroImage& image) {
    std::array<bool, 256> cycled{};
    for (size_t slot = 0; slot < layout::kCycleSlots; ++slot) {
        if (layout::kCycleDirection.get(image, slot) == 2) continue;
        const uint8_t first = layout::kCycleFirst.get(image, slot);
        const uint8_t last = layout::kCycleLast.get(image, slot);
        if (first == last) {
            cycled.fill(true);
            break;
        }
        // The end test sits inside the loop because e wraps from 255 to 0: first 250 and last 5
        // mark 250 to 255, then 0 to 5.
        for (uint8_t e = first;; ++e) {
            cycled[e] = true;
            if (e == last) break;
        }
    }
    return cycled;
}

class PosterSearch : public SessionObserver {
   public:
    explicit PosterSearch(const intro::IntroImage& image)
        : pixels_(image.bytes(layout::kPicturePixels, layout::kPicturePixelCount)),
          cycled_(cycledEntries(image)) {
        const auto palette = image.bytes(layout::kPicturePalette, layout::kPaletteSize);
        for (size_t e = 0; e < 256; ++e)
            colours_[e] = dacLevel(palette[3 * e]) << 16 | dacLevel(palette[3 * e + 1]) << 8 |
                          dacLevel(palette[3 * e + 2]);
    }

    void onPicture(const Picture& p) override {
        if (found_) return;
        const pc::Frame& f = p.frame;
        if (f.textMode || f.width != kWidth || f.height != kHeight) {
            // The next graphics picture then has nothing to be compared with, so rows that fail to
            // match cannot count as moved.
            previous_.clear();
            return;
        }
        lastGraphics_ = p;
        int firstBad = kHeight;
        int lastBad = -1;
        // One unchanged bad row makes this false for the rest of the picture. It starts false
        // while previous_ is empty, which also keeps rowChanged from reading it.
        bool badRowsMoved = !previous_.empty();
        for (int y = 0; y < kHeight; ++y) {
            if (rowShowsPicture(f, y)) continue;
            firstBad = std::min(firstBad, y);
            lastBad = y;
            if (badRowsMoved && !rowChanged(f, y)) badRowsMoved = false;
        }
        // With no bad row lastBad is still -1, below firstBad. Otherwise the whole span counts,
        // matching rows inside it included: bad rows 90 and 99 need a kBandRows of at least 10.
        const bool outsideBandMatches = lastBad < firstBad || lastBad - firstBad < kBandRows;
        if (outsideBandMatches && (lastBad < firstBad || badRowsMoved))
            found_ = PosterPicture{p, PosterFound::AfterOpening};
        else if (outsideBandMatches && !bandStill_)
            bandStill_ = p;
        // Stored last, since rowChanged above needs the picture before this one.
        previous_ = f.indices;
    }

    std::optional<PosterPicture> found_;
    std::optional<Picture> bandStill_;
    std::optional<Picture> lastGraphics_;

   private:
    bool rowShowsPicture(const pc::Frame& f, int y) const {
        const size_t start = static_cast<size_t>(y) * kWidth;
        for (size_t i = start; i < start + kWidth; ++i) {
            const uint8_t want = pixels_[i];
            if (f.indices[i] != want) return false;
            if (!cycled_[want] && f.pixels[i] != colours_[want]) return false;
        }
        return true;
    }

    // Compares colour numbers only, so a fade or palette cycling does not pass for movement.
    bool rowChanged(const pc::Frame& f, int y) const {
        const auto row = f.indices.begin() + static_cast<ptrdiff_t>(y) * kWidth;
        const auto before = previous_.begin() + static_cast<ptrdiff_t>(y) * kWidth;
        return !std::equal(row, row + kWidth, before);
    }

    std::span<const uint8_t> pixels_;
    std::array<bool, 256> cycled_;
    std::array<uint32_t, 256> colours_{};
    std::vector<uint8_t> previous_;  // the last graphics picture's colour numbers
};

}  // namespace

PosterPicture posterPicture(const intro::IntroImage& image, const DosScreen& screen) {
    // Declared before the session, so that it is destroyed after the session that reports to it.
    PosterSearch search(image);
    Session session(image, screen);
    session.addObserver(search, {.pictures = true, .sound = false});
    session.setFrontEndWants({.pictures = true, .sound = false});
    while (!search.found_ && !session.ended() && session.now() < kPosterSearchNs) {
        const uint64_t before = session.now();
        session.runUntil(std::min(before + kSliceNs, kPosterSearchNs));
        if (session.now() == before) break;  // waits for a key that nothing brings
    }
    if (search.found_) return *search.found_;
    if (search.bandStill_) return {*search.bandStill_, PosterFound::BandStill};
    if (search.lastGraphics_) return {*search.lastGraphics_, PosterFound::LastPicture};
    const Picture* latest = session.latestPicture();
    // If no picture was ever shown, the caller gets a default Picture, still marked LastPicture.
    return {latest ? *latest : Picture{}, PosterFound::LastPicture};
}

}  // namespace host
