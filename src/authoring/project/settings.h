// The manifest's settings that each stand for one field of the image, in one
// table: the key, the field, the values that play as meant, the help. The
// manifest's reader, the build, the names in findings, extract's writer and
// the settings table of docs/authoring.md are all made from it, so a new
// setting is one row here (and its field in image/layout.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "authoring/project/setting_names.h"
#include "image/intro_image.h"

namespace intro::authoring {

// An image field of one or two bytes.
struct SettingField {
    const char* name;  // as the image check calls it ("bandY")
    size_t offset;
    bool wide;

    constexpr SettingField(const U8Field& f) : name(f.name), offset(f.offset), wide(false) {}
    constexpr SettingField(const U16Field& f) : name(f.name), offset(f.offset), wide(true) {}
    uint16_t get(const IntroImage& image) const;
    void set(IntroImage& image, uint16_t value) const;
    // The most the field holds: a manifest may give no more.
    uint16_t widest() const { return wide ? 65535 : 255; }
};

enum class SettingKind {
    Number,
    Choice,  // a name of `names`, or a number
    Flag,    // true or false, or a number
};

struct Setting {
    std::string_view key;  // "band.y": the table and the key within it
    SettingField field;
    SettingKind kind;
    std::span<const NamedValue> (*names)() = nullptr;  // a choice's
    // The numbers that play as meant, `low` to `high`; past them the image
    // check reports the value. No range: `allowed` says it, or any value does.
    std::optional<std::pair<int, int>> range = std::nullopt;
    std::string_view allowed = "";  // in words, where a range cannot say it
    std::string_view help = "";
    // A name a choice does not take but another setting does, and why.
    std::span<const NamedValue> (*elsewhere)() = nullptr;
    std::string_view elsewhereWhy = "";

    std::string_view table() const { return key.substr(0, key.find('.')); }
    std::string_view name() const { return key.substr(key.find('.') + 1); }
    // The value as a manifest writes it: a name where the choice has one,
    // true or false for a flag of 0 or 1, else the number.
    std::string written(unsigned value) const;
};

// A choice's value as a manifest writes it: its name in quotes, else the
// number.
std::string choiceText(std::span<const NamedValue> names, unsigned value);

// In the order extract writes them: [startup], [band], [text].
std::span<const Setting> settings();

// The setting of the image field the image check names, if one has it.
const Setting* settingOfField(std::string_view field);

// `text`, from an image check's message, in the manifest's terms: each
// field name of two words or more that a setting has becomes its key
// ("below clipRight (200)" is "below band.clip_right (200)").
std::string inManifestTerms(std::string text);

}  // namespace intro::authoring
