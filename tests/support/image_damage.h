// Damage to an image, driven by a stream of bytes: the fuzzers feed it their
// input, the regression tests a seeded generator. Each record picks a region
// (start-up choices and cycling slots, player state and song header, notes,
// scroller state, script, constant tables, fonts, anything at all), an offset
// in it and the bytes to lay there. Script records can also be drawn from the
// script grammar's own tokens, which reaches the commands much sooner than
// random bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "image/intro_image.h"
#include "image/layout.h"

namespace testing_damage {

// Where the bytes come from. next() returns 0 once a finite source is spent.
template <typename Source>
concept ByteSource = requires(Source s) {
    { s.next() } -> std::same_as<uint8_t>;
    { s.empty() } -> std::same_as<bool>;
};

// A finite source: the bytes of a fuzzer's input.
struct SpanSource {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool empty() const { return at >= size; }
};

struct Region {
    size_t start;
    size_t size;
};

namespace detail {
using namespace intro::layout;
inline constexpr Region kRegions[] = {
    {kEntryEffect.offset, kScratchRgb - kEntryEffect.offset},    // start-up, cycling
    {kMusicEnabled.offset, kNoteEvents - kMusicEnabled.offset},  // player state, song header
    {kNoteEvents, kMaxNoteEvents* kNoteEventSize},               // notes
    {kBandY.offset, kScriptText - kBandY.offset},                // scroller state, cursor
    {kScriptText, kScriptTextSize},                              // script, raw bytes
    {kScriptText, kScriptTextSize},                              // script, grammar bytes
    {kSemitoneRatios.offset, kEntryEffect.offset - kSemitoneRatios.offset},  // tables, patterns
    {kParamBuffer, intro::kFontBankStart + 10 - kParamBuffer},  // font slots, row moves
    {intro::kFontBankStart, intro::kFontBankSize},              // custom fonts
    {0, intro::kBlocksSize},                                    // anywhere
};
inline constexpr size_t kScriptGrammarRegion = 5;
// Script records are drawn from the grammar's tokens: every command opening
// (group letter, sub-letter, separator), the end marker, separators, numbers
// and text, so that whole commands form often.
inline constexpr std::string_view kScriptTokens[] = {
    "[Cc ", "[Cs ",  "[Cd ",  "[Cf ",     "[Cl ", "[M ",  "[Pc ", "[Pr ", "[Tf ", "[Td ", "[Ts ",
    "[Tc ", "[Ti ",  "[Tg ",  "[Tw ",     "[Tl ", "[Tr ", "[Tt ", "[Tb ", "[Tm ", "[Tv ", "[Sb ",
    "[Sw ", "[END]", ",",     ",",        ",",    "]",    "]",    "]",    "0",    "1",    "2",
    "3",    "4",     "7",     "8",        "9",    "15",   "16",   "100",  "165",  "255",  "256",
    "319",  "320",   "65535", "99999999", " ",    "Hi",   "[[",   "[",    "[X",   "[E",   "\xff"};
}  // namespace detail

inline constexpr size_t kRegionCount = std::size(detail::kRegions);
inline constexpr size_t kScriptGrammarRegion = detail::kScriptGrammarRegion;

// Lays one record in region `which`: an offset, a length (in bytes, or in
// tokens for the script's grammar) and the bytes.
template <ByteSource Source>
void layRecord(intro::IntroImage& image, Source& source, size_t which) {
    const Region region = detail::kRegions[which % kRegionCount];
    const size_t offset =
        (size_t{source.next()} | size_t{source.next()} << 8 | size_t{source.next()} << 16) %
        region.size;
    const size_t length = source.next() % 24 + 1;
    size_t at = region.start + offset;
    const size_t end = region.start + region.size;
    for (size_t i = 0; i < length && at < end; ++i) {
        if (which != kScriptGrammarRegion) {
            image.blocks[at++] = source.next();
            continue;
        }
        const std::string_view token =
            detail::kScriptTokens[source.next() % std::size(detail::kScriptTokens)];
        for (size_t t = 0; t < token.size() && at < end; ++t)
            image.blocks[at++] = static_cast<uint8_t>(token[t]);
    }
}

// Lays records from `source` over `image`, each in the region its first byte
// chooses, until the source is spent or `maxRecords` records are laid.
template <ByteSource Source>
void damageImage(intro::IntroImage& image, Source& source, size_t maxRecords) {
    for (size_t r = 0; r < maxRecords && !source.empty(); ++r)
        layRecord(image, source, source.next() % kRegionCount);
}

}  // namespace testing_damage
