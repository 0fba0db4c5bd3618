#include "authoring/picture/quantise.h"

#include <dlfcn.h>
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
class OneThread {
public:
    OneThread()
        : get_(reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"))),
          set_(reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        if (!get_ || !set_) return;
        before_ = get_();
        set_(1);
    }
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
    std::vector<uint8_t> freeEntries;
    for (size_t e = 0; e < 256; ++e)
        if (!reserved[e]) freeEntries.push_back(static_cast<uint8_t>(e));

    // The other colours, in the order they first appear, with their counts.
    std::vector<bool> isReservedPixel(pixelCount, false);
    std::unordered_map<uint32_t, size_t> slotOf;
    std::vector<liq_histogram_entry> histogram;
    for (size_t p = 0; p < pixelCount; ++p) {
        if (!bars.empty() && bars[p]) {
            out.indices[p] = 0;
            isReservedPixel[p] = true;
            continue;
        }
        const Rgb8 c{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
        if (auto it = reservedEntryOf.find(key(c)); it != reservedEntryOf.end()) {
            out.indices[p] = it->second;
            isReservedPixel[p] = true;
            continue;
        }
        auto [it, added] = slotOf.try_emplace(key(c), histogram.size());
        if (added) histogram.push_back({{c.r, c.g, c.b, 255}, 0});
        ++histogram[it->second].count;
    }
    if (histogram.empty()) return out;

    if (histogram.size() <= freeEntries.size()) {
        // Few enough colours: every one keeps an entry of its own.
        for (size_t s = 0; s < histogram.size(); ++s) {
            const liq_color& c = histogram[s].color;
            out.palette[freeEntries[s]] = {c.r, c.g, c.b};
        }
        for (size_t p = 0; p < pixelCount; ++p) {
            if (isReservedPixel[p]) continue;
            const Rgb8 c{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
            out.indices[p] = freeEntries[slotOf.at(key(c))];
        }
        return out;
    }
    if (freeEntries.size() < 2)
        throw InputError("", "the reserved entries leave " + std::to_string(freeEntries.size()) +
                                 " palette entries for the picture's " +
                                 thousands(histogram.size()) +
                                 " other colours; at least 2 are needed (entry 0, [palette], "
                                 "the script's colours and the cycling ranges are kept out of "
                                 "it unless picture.auto_reserve = false)");

    const OneThread oneThread;
    const size_t inUseBefore = gInUse.load();
    gPeak = inUseBefore;
    LiqPtr<liq_attr> attr(liq_attr_create_with_allocator(countedMalloc, countedFree));
    if (!attr) throw InputError("", "out of memory quantising the picture");
    liq_set_max_colors(attr.get(), static_cast<int>(freeEntries.size()));
    liq_set_min_posterization(attr.get(), 2);  // the DAC keeps six bits of each level
    LiqPtr<liq_histogram> hist(liq_histogram_create(attr.get()));
    if (!hist) throw InputError("", "out of memory quantising the picture");
    for (size_t at = 0; at < histogram.size(); at += kHistogramBatch) {
        const size_t n = std::min(kHistogramBatch, histogram.size() - at);
        if (liq_error e = liq_histogram_add_colors(hist.get(), attr.get(), histogram.data() + at,
                                                   static_cast<int>(n), 0);
            e != LIQ_OK)
            quantiserFailed(e);
    }
    liq_result* rawResult = nullptr;
    if (liq_error e = liq_histogram_quantize(hist.get(), attr.get(), &rawResult); e != LIQ_OK)
        quantiserFailed(e);
    LiqPtr<liq_result> result(rawResult);
    liq_set_dithering_level(result.get(), std::clamp(options.dithering, 0.0f, 1.0f));

    std::vector<liq_color> rgba(pixelCount);
    for (size_t p = 0; p < pixelCount; ++p)
        rgba[p] = {rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], 255};
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(),
                                                  static_cast<int>(kPictureWidth),
                                                  static_cast<int>(pixelCount / kPictureWidth), 0));
    if (!image) throw InputError("", "out of memory quantising the picture");
    std::vector<uint8_t> remapped(pixelCount);
    if (liq_error e =
            liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size());
        e != LIQ_OK)
        quantiserFailed(e);

    const liq_palette* palette = liq_get_palette(result.get());
    const size_t count = std::min<size_t>(palette->count, freeEntries.size());
    for (size_t i = 0; i < count; ++i) {
        const liq_color& c = palette->entries[i];
        out.palette[freeEntries[i]] = {c.r, c.g, c.b};
    }
    for (size_t p = 0; p < pixelCount; ++p) {
        if (!isReservedPixel[p])
            out.indices[p] = freeEntries[std::min<size_t>(remapped[p], count - 1)];
    }
    out.quantiserPeakBytes = gPeak.load() - inUseBefore;
    return out;
}

}  // namespace intro::authoring
