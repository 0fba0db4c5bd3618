// Finds each command of a script that the player would not read as its
// author meant: an unknown command, the wrong number of parameters, a
// parameter the reader takes apart differently, a value outside what the
// command can use, a script that does not end inside the 7,000 bytes.
// The player itself never reports anything: it reads every byte by its
// grammar and draws what is not a command.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/intro_image.h"
#include "image/layout.h"

namespace intro::authoring {

// What the lint needs to know of the image the script goes into.
struct LintContext {
    std::array<uint8_t, 9> patternColourCounts = layout::kBuiltInPatternColourCounts;
    std::array<uint16_t, 8> fontHeights = layout::kBuiltInFontHeights;
    uint16_t clipLeft = 0;
    uint16_t clipRight = 319;
    uint8_t fontSlot = 0;
    uint8_t doubleHeight = 0;
    size_t songNotes = 0;
    // Text after the end marker is a finding (true for a script file; an
    // image pads its script with zeros).
    bool textAfterEndIsFinding = true;

    static LintContext of(const IntroImage& image);
};

struct ScriptFinding {
    size_t offset;  // the script byte the finding is about
    std::string message;
    bool operator==(const ScriptFinding&) const = default;
};

std::vector<ScriptFinding> lintScript(std::span<const uint8_t> script, const LintContext& context);

}  // namespace intro::authoring
