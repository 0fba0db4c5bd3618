// The manifest's settings come from one table: each is read by its key, set
// in its field, written back by extract and named by its key in findings,
// and docs/authoring.md lists them as the table has them.
#include "authoring/project/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/project/build.h"
#include "authoring/project/extract.h"
#include "authoring/project/manifest.h"
#include "image/default_image.h"

namespace intro::authoring {
namespace {

// The text comes from a string, so the file name is filled in after parsing and passed to the
// build again; the findings expected below start with it.
BuildResult buildManifest(const std::string& text) {
    Manifest m = parseManifest(text, "");
    m.file = "manifest.toml";
    return buildProject(m, MemoryInputs(), "manifest.toml");
}

// One changed value per setting goes from text to manifest to image and back to text, with a check
// at each stage, so a failure shows which stage disagrees with the table.
TEST(Settings, EachIsReadSetAndWrittenBackByItsKey) {
    const IntroImage base = makeDefaultImage();
    for (const Setting& s : settings()) {
        SCOPED_TRACE(std::string(s.key));
        // A value other than the built-in one, named where the choice names it.
        const unsigned value = s.field.get(base) ^ 1u;
        // Flipping the lowest bit gives a neighbour that always differs from the built-in value: 4
        // becomes 5, and 5 becomes 4. A setting added to the table must be able to carry that
        // neighbour.
        const std::string line = std::string(s.name()) + " = " + s.written(value);
        const std::string text = "[" + std::string(s.table()) + "]\n" + line + "\n";

        const Manifest m = parseManifest(text, "");
        // Comparing the whole map also proves that keys absent from the text stay absent, rather
        // than being filled with built-in values.
        EXPECT_EQ(m.settings, (std::map<std::string, uint16_t, std::less<>>{{std::string(s.key), value}}));
        const IntroImage image = buildManifest(text).image;
        EXPECT_EQ(s.field.get(image), value);
        const std::string written = settingsManifest(image);
        // The line breaks on both sides force a whole-line match; without them "y = 1" would also
        // be found inside "y = 12".
        EXPECT_NE(written.find("\n" + line + "\n"), std::string::npos) << written;
        // What extract writes reads back as the same settings.
        EXPECT_EQ(parseManifest(written, "").settings.at(std::string(s.key)), value);
    }
}

TEST(Settings, FindingsNameTheManifestsKeys) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"[band]\ny = 300", "manifest.toml: line 2, column 1: band.y = 300, allowed 1-165"},
        {"[startup]\nshow_transition = 10", "manifest.toml: line 2, column 1: startup.show_transition = 10, allowed 0-9"},
        {"[band]\nclip_left = 300\nclip_right = 200",
         "manifest.toml: line 2, column 1: band.clip_left = 300, allowed below band.clip_right (200)"},
        {"[text]\nfont_slot = 8", "manifest.toml: line 2, column 1: text.font_slot = 8, allowed 0-7"},
        {"[[cycle]]\nslot = 3\nfirst = 5\nlast = 5\ndirection = \"up\"",
         "manifest.toml: line 1, column 1: cycle.3 first and last = 5, allowed two different colours while the slot "
         "is on"},
    };
    // A field no setting has keeps its name, and prose its words.
    const std::string patch =
        "[[patch]]\nat = " + std::to_string(kFontBankStart) + "\nbytes = \"01\"";
    // The patch writes byte 01 at the bank's start, hence "byte 0 = 1". This finding carries no
    // line or column.
    cases.push_back({patch, "manifest.toml: FontBank byte 0 = 1, allowed 0 (it is the high byte of the speed-8 "
                            "row move)"});
    for (const auto& [text, finding] : cases) {
        const BuildResult result = buildManifest(text);
        // The next line indexes the first finding, so the count has to stop the test when it is
        // wrong.
        ASSERT_EQ(result.findings.size(), 1u) << text;
        EXPECT_EQ(result.findings[0].text(), finding);
    }
    // A name that belongs to another setting says so.
    try {
        parseManifest("[startup]\nshow_transition = \"fade-out\"", "");
        // Reached when nothing was thrown; without it, accepting the wrong name would pass
        // unnoticed.
        ADD_FAILURE() << "read";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find(", not 'fade-out' (fade-out runs frames and can only close the intro)"),
                  std::string::npos)
            << e.what();
    }
}

// The rows of the table in docs/authoring.md, as the settings give them.
std::string docsRows() {
    const IntroImage base = makeDefaultImage();
    std::string out = "| Key | Value | Built-in |\n|---|---|---|\n";
    for (const Setting& s : settings()) {
        std::string value(s.help);
        // Gives a range as "1-165", or an empty string for a setting without one.
        const auto numbers = [&] {
            return s.range ? std::to_string(s.range->first) + "-" + std::to_string(s.range->second) : "";
        };
        switch (s.kind) {
            case SettingKind::Choice: {
                value += ": ";
                for (const NamedValue& n : s.names()) value += "`" + std::string(n.name) + "`, ";
                value += "or " + (s.range ? numbers() : "a number");
                // Names borrowed from another setting are listed with the reason they don't work
                // here; a name this setting has as well is skipped.
                if (s.elsewhere)
                    for (const NamedValue& n : s.elsewhere())
                        if (!valueOfName(s.names(), n.name))
                            value += " (`" + std::string(n.name) + "` " + std::string(s.elsewhereWhy) + ")";
                break;
            }
            case SettingKind::Number:
                if (s.range) value += ", " + numbers();
                if (!s.allowed.empty()) value += ", " + std::string(s.allowed);
                break;
            case SettingKind::Flag:
                value += ": true or false";
                break;
        }
        std::string builtIn = s.written(s.field.get(base));
        // Choices are written in quotes for the manifest, but the docs show the bare name.
        if (builtIn.front() == '"') builtIn = builtIn.substr(1, builtIn.size() - 2);
        out += "| `[" + std::string(s.table()) + "] " + std::string(s.name()) + "` | " + value + " | " + builtIn +
               " |\n";
    }
    return out;
}

TEST(Settings, TheDocsListThemAsTheTableHasThem) {
    std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/docs/authoring.md");
    const std::string docs{std::istreambuf_iterator<char>(in), {}};
    const std::string begin = "<!-- settings: made from the table in src/authoring/project/settings.cpp; a test "
                              "compares them -->\n";
    const std::string end = "<!-- settings: end -->";
    const size_t from = docs.find(begin);
    const size_t to = docs.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The slice starts after the opening marker's line break and stops where the closing marker
    // begins. Each row ends in a line break, so the closing marker must start its own line, with
    // no blank line before it.
    EXPECT_EQ(docs.substr(from + begin.size(), to - from - begin.size()), docsRows())
        << "docs/authoring.md's table of settings is stale; put these lines between its markers:\n"
        << docsRows();
}

}  // namespace
}  // namespace intro::authoring
