#include "authoring/picture/quantise.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <libimagequant.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"

namespace intro::authoring {

namespace {

uint32_t key(Rgb8 c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

[[noreturn]] void quantiserFailed(liq_error error) {
    if (error == LIQ_OUT_OF_MEMORY)
        throw InputError("", "the colour quantiser needs more than its " +
                                 std::to_string(kQuantiserMemoryLimit >> 20) + " MiB");
    throw InputError(
        "", "the colour quantiser failed (libimagequant error " + std::to_string(int(error)) + ")");
}

// libimagequant's OpenMP threads, held to one while it runs. The calls are
// looked up in the process rather than linked, so that they reach the
// OpenMP runtime libimagequant itself was linked with (none: nothing to do).
// WebAssembly has no threads, and no lookup in the process either.
class OneThread {
public:
#ifdef __EMSCRIPTEN__
    OneThread() : get_(nullptr), set_(nullptr) {}
#else
    OneThread()
        : get_(reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"))),
          set_(reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        if (!get_ || !set_) return;
        before_ = get_();
        set_(1);
    }
#endif
    ~OneThread() {
        if (get_ && set_) set_(before_);
    }
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;

private:
    int (*get_)();
    void (*set_)(int);
    int before_ = 1;
};

// libimagequant sizes the table of its first liq_histogram_add_colors call
// by the square of the colours given (the square overflows an int past
// 46,340, asking for gigabytes); batches of this many keep it near 1 MB and
// the table grows as it needs.
constexpr size_t kHistogramBatch = 1024;

// libimagequant's own allocations, counted through its allocator hooks: past
// the bound an allocation fails, and the quantiser with it, cleanly.
std::atomic<size_t> gInUse{0}, gPeak{0};

void* countedMalloc(size_t size) {
    constexpr size_t kHeader = alignof(std::max_align_t);
    if (size > kQuantiserMemoryLimit) return nullptr;
    const size_t now = gInUse.fetch_add(size) + size;
    if (now > kQuantiserMemoryLimit) {
        gInUse.fetch_sub(size);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        gInUse.fetch_sub(size);
        return nullptr;
    }
    for (size_t peak = gPeak.load(); now > peak && !gPeak.compare_exchange_weak(peak, now);) {
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void countedFree(void* p) {
    if (!p) return;
    constexpr size_t kHeader = alignof(std::max_align_t);
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    gInUse.fetch_sub(size);
    std::free(block);
}

// The colours of the pixels `mine` selects, in the order they first appear,
// with their counts.
struct Histogram {
    std::unordered_map<uint32_t, size_t> slotOf;
    std::vector<liq_histogram_entry> entries;
};

template <class Mine>
Histogram histogramOf(std::span<const uint8_t> rgb, size_t pixelCount, Mine mine) {
    Histogram h;
    for (size_t p = 0; p < pixelCount; ++p) {
        if (!mine(p)) continue;
        const Rgb8 c{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
        auto [it, added] = h.slotOf.try_emplace(key(c), h.entries.size());
        if (added) h.entries.push_back({{c.r, c.g, c.b, 255}, 0});
        ++h.entries[it->second].count;
    }
    return h;
}

// Where the colours of one group of pixels go: the group's entries, and,
// for a ramp, its order (the colours then spread over all its entries, so
// that none of them cycles black through the picture).
struct Group {
    std::span<const uint8_t> entries;
    std::optional<RampOrder> order;
    // A pixel of another group shows the quantiser's remapping a colour of
    // this group's own palette, so that no error diffuses across the border.
    bool neutralOthers = false;
};

// The palette slots of `colours` colours (already in the group's order) on
// `group`'s entries: the colour of slot s goes to entryOf[s]; a ramp's
// entries past them repeat their colours.
std::vector<uint8_t> layColours(const std::vector<Rgb8>& colours, const Group& group,
                                QuantisedPicture& out) {
    std::vector<uint8_t> entryOf(colours.size());
    const size_t n = group.entries.size(), k = colours.size();
    if (!group.order) {
        for (size_t s = 0; s < k; ++s) {
            entryOf[s] = group.entries[s];
            out.palette[group.entries[s]] = colours[s];
        }
        return entryOf;
    }
    for (size_t i = 0; i < n; ++i) out.palette[group.entries[i]] = colours[i * k / n];
    for (size_t s = 0; s < k; ++s) entryOf[s] = group.entries[(s * n + k - 1) / k];
    return entryOf;
}

// The order of a ramp's colours: slot s of the result is colours[order[s]].
std::vector<size_t> orderOf(const std::vector<Rgb8>& colours, const Group& group) {
    std::vector<uint8_t> flat;
    // As the DAC shows them: six bits of each level.
    for (const Rgb8& c : colours)
        flat.insert(flat.end(), {uint8_t(c.r & 0xFC), uint8_t(c.g & 0xFC), uint8_t(c.b & 0xFC)});
    if (group.order) return rampOrder(flat, *group.order);
    std::vector<size_t> same(colours.size());
    for (size_t i = 0; i < same.size(); ++i) same[i] = i;
    return same;
}

// Puts `colours` on `group`'s entries in the group's order; gives each
// colour's entry.
std::vector<uint8_t> placeColours(const std::vector<Rgb8>& colours, const Group& group, QuantisedPicture& out) {
    const std::vector<size_t> order = orderOf(colours, group);
    std::vector<Rgb8> ordered;
    for (const size_t i : order) ordered.push_back(colours[i]);
    const std::vector<uint8_t> slotEntries = layColours(ordered, group, out);
    std::vector<uint8_t> entryOf(colours.size());
    for (size_t s = 0; s < order.size(); ++s) entryOf[order[s]] = slotEntries[s];
    return entryOf;
}

// Reduces the pixels `mine` selects into `group`'s entries, with dithering
// of strength `dithering`; writes their indices and the entries' colours.
template <class Mine>
void reduceGroup(std::span<const uint8_t> rgb, size_t pixelCount, Mine mine, const Group& group,
                 float dithering, QuantisedPicture& out) {
    const Histogram histogram = histogramOf(rgb, pixelCount, mine);
    if (histogram.entries.empty()) return;

    if (histogram.entries.size() <= group.entries.size()) {
        // Few enough colours: every one keeps an entry of its own.
        std::vector<Rgb8> colours;
        for (const liq_histogram_entry& e : histogram.entries) colours.push_back({e.color.r, e.color.g, e.color.b});
        const std::vector<uint8_t> entryOf = placeColours(colours, group, out);
        for (size_t p = 0; p < pixelCount; ++p) {
            if (!mine(p)) continue;
            const Rgb8 c{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
            out.indices[p] = entryOf[histogram.slotOf.at(key(c))];
        }
        return;
    }
    if (group.entries.size() < 2)
        throw InputError("", "the reserved entries leave " + std::to_string(group.entries.size()) +
                                 " palette entries for the picture's " +
                                 thousands(histogram.entries.size()) +
                                 " other colours; at least 2 are needed (entry 0, [palette], "
                                 "the script's colours and the cycling ranges are kept out of "
                                 "it unless picture.auto_reserve = false)");

    const OneThread oneThread;
    const size_t inUseBefore = gInUse.load();
    gPeak = inUseBefore;
    LiqPtr<liq_attr> attr(liq_attr_create_with_allocator(countedMalloc, countedFree));
    if (!attr) throw InputError("", "out of memory quantising the picture");
    liq_set_max_colors(attr.get(), static_cast<int>(group.entries.size()));
    liq_set_min_posterization(attr.get(), 2);  // the DAC keeps six bits of each level
    LiqPtr<liq_histogram> hist(liq_histogram_create(attr.get()));
    if (!hist) throw InputError("", "out of memory quantising the picture");
    for (size_t at = 0; at < histogram.entries.size(); at += kHistogramBatch) {
        const size_t n = std::min(kHistogramBatch, histogram.entries.size() - at);
        if (liq_error e = liq_histogram_add_colors(hist.get(), attr.get(), histogram.entries.data() + at,
                                                   static_cast<int>(n), 0);
            e != LIQ_OK)
            quantiserFailed(e);
    }
    liq_result* rawResult = nullptr;
    if (liq_error e = liq_histogram_quantize(hist.get(), attr.get(), &rawResult); e != LIQ_OK)
        quantiserFailed(e);
    LiqPtr<liq_result> result(rawResult);
    liq_set_dithering_level(result.get(), std::clamp(dithering, 0.0f, 1.0f));
    const liq_color neutral = group.neutralOthers ? liq_get_palette(result.get())->entries[0] : liq_color{};

    std::vector<liq_color> rgba(pixelCount);
    for (size_t p = 0; p < pixelCount; ++p) {
        rgba[p] = group.neutralOthers && !mine(p) ? neutral
                                                  : liq_color{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], 255};
    }
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(),
                                                  static_cast<int>(kPictureWidth),
                                                  static_cast<int>(pixelCount / kPictureWidth), 0));
    if (!image) throw InputError("", "out of memory quantising the picture");
    std::vector<uint8_t> remapped(pixelCount);
    if (liq_error e =
            liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size());
        e != LIQ_OK)
        quantiserFailed(e);

    // liq_write_remapped_image refines the palette: read it after.
    const liq_palette* palette = liq_get_palette(result.get());
    const size_t count = std::min<size_t>(palette->count, group.entries.size());
    std::vector<Rgb8> colours;
    for (size_t i = 0; i < count; ++i) colours.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    const std::vector<uint8_t> entryOf = placeColours(colours, group, out);
    for (size_t p = 0; p < pixelCount; ++p) {
        if (mine(p)) out.indices[p] = entryOf[std::min<size_t>(remapped[p], count - 1)];
    }
    out.quantiserPeakBytes = std::max(out.quantiserPeakBytes, gPeak.load() - inUseBefore);
}

// Distinct colours among a ramp's entries, as the DAC shows them.
size_t shadesOf(const QuantisedPicture& q, std::span<const uint8_t> entries) {
    std::vector<uint32_t> seen;
    for (const uint8_t e : entries) {
        const Rgb8& c = q.palette[e];
        seen.push_back(key({static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2), static_cast<uint8_t>(c.b >> 2)}));
    }
    std::sort(seen.begin(), seen.end());
    return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

}  // namespace

QuantisedPicture quantisePicture(std::span<const uint8_t> rgb, size_t pixelCount,
                                 const PictureOptions& options, std::span<const uint8_t> bars) {
    QuantisedPicture out;
    out.indices.assign(pixelCount, 0);

    // Held entries, and the colours that select the reserved ones; where a
    // colour is given for two entries, its pixels take the first.
    std::array<bool, 256> reserved{};
    std::unordered_map<uint32_t, uint8_t> reservedEntryOf;
    const auto hold = [&](const ReservedRange& range, bool selectsPixels) {
        if (range.colours.empty()) return;
        const size_t last = size_t{range.first} + range.colours.size() - 1;
        if (last > 255)
            throw InputError("", "reserved entries " + std::to_string(range.first) + " to " +
                                     std::to_string(last) + " pass entry 255");
        for (size_t i = 0; i < range.colours.size(); ++i) {
            const size_t entry = range.first + i;
            if (reserved[entry])
                throw InputError("",
                                 "palette entry " + std::to_string(entry) + " is reserved twice");
            reserved[entry] = true;
            out.palette[entry] = range.colours[i];
            if (selectsPixels)
                reservedEntryOf.try_emplace(key(range.colours[i]), static_cast<uint8_t>(entry));
        }
    };
    for (const ReservedRange& range : options.reserved) hold(range, true);
    for (const ReservedRange& range : options.excluded) hold(range, false);

    // Pad's bars and the pixels of reserved colours keep their entries.
    std::vector<uint8_t> isReservedPixel(pixelCount, 0);
    for (size_t p = 0; p < pixelCount; ++p) {
        if (!bars.empty() && bars[p]) {
            out.indices[p] = 0;
            isReservedPixel[p] = 1;
            continue;
        }
        const Rgb8 c{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
        if (auto it = reservedEntryOf.find(key(c)); it != reservedEntryOf.end()) {
            out.indices[p] = it->second;
            isReservedPixel[p] = 1;
        }
    }

    // The ramps' pixels; a ramp that takes none leaves its entries to the rest.
    const std::vector<uint8_t> rampOf = options.ramps.empty()
                                            ? std::vector<uint8_t>()
                                            : rampOfPixels(rgb, pixelCount, options.ramps, isReservedPixel);
    out.ramps.assign(options.ramps.size(), RampUse{});
    for (const uint8_t k : rampOf)
        if (k) ++out.ramps[k - 1].pixels;
    std::vector<std::vector<uint8_t>> rampEntries(options.ramps.size());
    for (size_t k = 0; k < options.ramps.size(); ++k) {
        const PictureRamp& ramp = options.ramps[k];
        if (ramp.first + ramp.count > 256)
            throw InputError("", "the ramp of entries " + std::to_string(ramp.first) + " on passes entry 255");
        if (out.ramps[k].pixels == 0) continue;
        for (unsigned e = ramp.first; e < ramp.first + ramp.count; ++e) {
            if (reserved[e]) throw InputError("", "palette entry " + std::to_string(e) + " is in two ramps");
            reserved[e] = true;
            rampEntries[k].push_back(static_cast<uint8_t>(e));
        }
    }
    std::vector<uint8_t> freeEntries;
    for (size_t e = 0; e < 256; ++e)
        if (!reserved[e]) freeEntries.push_back(static_cast<uint8_t>(e));

    const bool anyRamp = !rampOf.empty();
    reduceGroup(rgb, pixelCount,
                [&](size_t p) { return !isReservedPixel[p] && (!anyRamp || rampOf[p] == 0); },
                Group{freeEntries, std::nullopt, anyRamp}, options.dithering, out);
    for (size_t k = 0; k < options.ramps.size(); ++k) {
        if (out.ramps[k].pixels == 0) continue;
        reduceGroup(rgb, pixelCount, [&](size_t p) { return rampOf[p] == k + 1; },
                    Group{rampEntries[k], options.ramps[k].order, true}, options.dithering, out);
        out.ramps[k].shades = shadesOf(out, rampEntries[k]);
    }
    out.entriesLeft = freeEntries.size();
    return out;
}

}  // namespace intro::authoring
