/*
 * Keeps one table row for each plain setting and answers from it: which manifest key stands for an
 * image field, how a value is written in a manifest, and how an image check's message reads in the
 * author's terms. Lookups scan the table in order, and callers get pointers or spans into the
 * table itself, which lives as long as the program. Reading and writing a field uses its offset
 * and width alone; the row's range plays no part there.
 */
#include "authoring/project/settings.h"

#include <algorithm>
#include <cctype>

#include "authoring/project/manifest.h"

#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

constexpr std::pair<int, int> upTo(int high) { return {0, high}; }

// The help follows the allowed words by position, so a row with nothing to say there still gives
// an empty string. A Choice row must name its list, because written() calls it.
const Setting kSettings[] = {
    {"startup.entry_effect", kEntryEffect, SettingKind::Choice, entryEffectNames,
     upTo(kEntryEffectCount - 1), "", "how the DOS screen gives way to the intro"},
    {"startup.show_transition", kShowTransition, SettingKind::Choice, showTransitionNames,
     upTo(kLastShowTransition), "", "how the picture appears", exitTransitionNames,
     "runs frames and can only close the intro"},
    {"startup.exit_transition", kExitTransition, SettingKind::Choice, exitTransitionNames,
     upTo(kTransitionCount - 1), "", "how the intro ends (fade-out fades while the text still scrolls)"},
    {"band.y", kBandY, SettingKind::Number, nullptr, std::pair{kMinBandY, kMaxBandY}, "",
     "screen row of the band's top"},
    {"band.top", kTopLimit, SettingKind::Number, nullptr, std::nullopt, "",
     "the row the bouncing band turns at on its way up"},
    {"band.bottom", kBottomLimit, SettingKind::Number, nullptr, upTo(kMaxBottomLimit), "",
     "the row the bouncing band turns at on its way down"},
    {"band.clip_left", kClipLeft, SettingKind::Number, nullptr, std::nullopt, "below clip_right",
     "the text window's first column"},
    {"band.clip_right", kClipRight, SettingKind::Number, nullptr, upTo(kMaxClipRight), "",
     "the column after the text window's last"},
    {"band.motion", kMotion, SettingKind::Choice, motionNames, std::nullopt, "",
     "how the band moves (3 reverses, other numbers move up)"},
    {"text.speed", kSpeed, SettingKind::Number, nullptr, std::nullopt,
     "2, 4 or 8 (140, 280 or 560 a second)", "pixels a frame"},
    {"text.font_slot", kFontSlot, SettingKind::Number, nullptr, upTo(kMaxFontSlot), "",
     "the font: 0 ROM 8 x 8, 1 ROM 8 x 14, 2 ROM 8 x 16, 3-6 custom or ROM 8 x 16, 7 ROM 8 x 16"},
    {"text.double_height", kDoubleHeight, SettingKind::Flag, nullptr, std::nullopt, "",
     "glyphs twice as tall"},
};

}  // namespace

uint16_t SettingField::get(const IntroImage& image) const {
    return wide ? image.u16(offset) : image.u8(offset);
}

void SettingField::set(IntroImage& image, uint16_t value) const {
    // A narrow field keeps only the low 8 bits: 300 would be stored as 44, so a value has to be
    // held against widest() first.
    if (wide) image.setU16(offset, value);
    else image.setU8(offset, static_cast<uint8_t>(value));
}

std::string choiceText(std::span<const NamedValue> names, unsigned value) {
    if (const auto n = nameOfValue(names, value)) return tomlString(std::string(*n));
    return std::to_string(value);
}

std::string Setting::written(unsigned value) const {
    // A flag above 1 falls through and is written as its number, so 2 stays 2 and does not turn
    // into true.
    if (kind == SettingKind::Flag && value <= 1) return value ? "true" : "false";
    if (kind == SettingKind::Choice) return choiceText(names(), value);
    return std::to_string(value);
}

std::span<const Setting> settings() { return kSettings; }

const Setting* settingOfField(std::string_view field) {
    for (const Setting& s : kSettings)
        if (field == s.field.name) return &s;
    return nullptr;
}

std::string inManifestTerms(std::string text) {
    for (const Setting& s : kSettings) {
        const std::string_view name = s.field.name;
        // A name of one word ("speed") may be a word of the text's own.
        if (std::none_of(name.begin(), name.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
            continue;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            const auto letter = [&](size_t i) { return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])); };
            // Only whole words count: the bandY in "bandYs" is left as it is.
            if ((at > 0 && letter(at - 1)) || letter(at + name.size())) {
                at += name.size();
                continue;
            }
            text.replace(at, name.size(), s.key);
            // The search goes on behind the key just put in, so replaced text is not read again.
            at += s.key.size();
        }
    }
    return text;
}

}  // namespace intro::authoring
