#include "authoring/project/extract.h"

#include <cstring>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/build.h"
#include "authoring/project/files.h"
#include "authoring/project/manifest.h"
#include "authoring/project/picture.h"
#include "authoring/project/setting_names.h"
#include "authoring/script/text.h"
#include "authoring/song/mml_writer.h"
#include "authoring/song/note_list.h"
#include "host/files/quoted_string.h"
#include "image/cp437.h"
#include "image/default_image.h"
#include "image/image_file.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

std::string choice(std::span<const NamedValue> names, unsigned value) {
    if (const auto n = nameOfValue(names, value)) return tomlString(std::string(*n));
    return std::to_string(value);
}

std::string hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 32 == 0) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Runs of differing bytes, joined when fewer than 8 equal bytes part them.
std::string patchesFor(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
    std::string out;
    for (size_t i = 0; i < want.size();) {
        if (want[i] == got[i]) {
            ++i;
            continue;
        }
        size_t end = i + 1, lastDiff = i;
        while (end < want.size() && end - lastDiff <= 8) {
            if (want[end] != got[end]) lastDiff = end;
            ++end;
        }
        const std::span<const uint8_t> run(want.data() + i, lastDiff + 1 - i);
        out += "\n[[patch]]\nat = " + std::to_string(i) + "\nbytes = \"" + hex(run) + "\"\n";
        i = lastDiff + 1;
    }
    return out;
}

std::string bannerText(const IntroImage& image) {
    size_t end = kExitBannerSize;
    while (end > 0 && image.exitBanner[end - 1] == 0) --end;
    std::string out;
    for (size_t i = 0; i < end; ++i)
        out += image.exitBanner[i] == 0 ? std::string(1, '\0') : intro::cp437ToUtf8(image.exitBanner[i]);
    return out;
}

}  // namespace

std::string tomlString(const std::string& text) {
    return host::quotedString(
        text, [](unsigned char u) { return u < 0x20 || u == 0x7F; }, host::HexDigits::upper);
}

std::string settingsManifest(const IntroImage& image) {
    const IntroImage base = makeDefaultImage();
    std::string out;
    out += "[startup]\n";
    out += "entry_effect = " + choice(entryEffectNames(), kEntryEffect.get(image)) + "\n";
    out += "show_transition = " + choice(showTransitionNames(), kShowTransition.get(image)) + "\n";
    out += "exit_transition = " + choice(transitionNames(), kExitTransition.get(image)) + "\n";
    out += "\n[band]\n";
    out += "y = " + std::to_string(kBandY.get(image)) + "\n";
    out += "top = " + std::to_string(kTopLimit.get(image)) + "\n";
    out += "bottom = " + std::to_string(kBottomLimit.get(image)) + "\n";
    out += "clip_left = " + std::to_string(kClipLeft.get(image)) + "\n";
    out += "clip_right = " + std::to_string(kClipRight.get(image)) + "\n";
    out += "motion = " + choice(motionNames(), kMotion.get(image)) + "\n";
    out += "\n[text]\n";
    out += "speed = " + std::to_string(kSpeed.get(image)) + "\n";
    out += "font_slot = " + std::to_string(kFontSlot.get(image)) + "\n";
    const uint8_t dh = kDoubleHeight.get(image);
    out += "double_height = " + std::string(dh == 0 ? "false" : dh == 1 ? "true" : std::to_string(dh)) + "\n";
    std::string masks;
    size_t used = 8;
    while (used > 0 && kMaskColours.get(image, used - 1) == 277) --used;
    for (size_t i = 0; i < used; ++i) masks += (i ? ", " : "") + std::to_string(kMaskColours.get(image, i));
    out += "mask_colours = [" + masks + "]\n";
    for (size_t s = 0; s < kCycleSlots; ++s) {
        const bool same = kCycleFirst.get(image, s) == kCycleFirst.get(base, s) &&
                          kCycleLast.get(image, s) == kCycleLast.get(base, s) &&
                          kCycleDelay.get(image, s) == kCycleDelay.get(base, s) &&
                          kCycleDirection.get(image, s) == kCycleDirection.get(base, s);
        if (same) continue;
        out += "\n[[cycle]]\nslot = " + std::to_string(s) + "\n";
        out += "first = " + std::to_string(kCycleFirst.get(image, s)) + "\n";
        out += "last = " + std::to_string(kCycleLast.get(image, s)) + "\n";
        out += "delay = " + std::to_string(kCycleDelay.get(image, s)) + "\n";
        out += "direction = " + choice(directionNames(), kCycleDirection.get(image, s)) + "\n";
    }
    return out;
}

ExtractResult extractProject(const IntroImage& image, const std::filesystem::path& dir,
                             bool replace, const std::vector<host::NamedFile>& inputs) {
    ExtractResult result;
    const NoteList song = readSong(image);
    const bool hasSong = kSongNoteCount.get(image) != 0;
    const std::optional<std::string> mml = hasSong ? formatMml(song.events) : std::nullopt;
    std::vector<unsigned> fontSlots;
    for (unsigned slot = 3; slot <= 6; ++slot)
        if (kFontSlotRomSelectors.get(image, slot) == 0) fontSlots.push_back(slot);
    const auto fontName = [](unsigned slot) { return "font" + std::to_string(slot) + ".psf"; };

    std::vector<std::string> names = {"manifest.toml", "picture.png", "script.txt"};
    if (hasSong) names.push_back("song.notes");
    if (mml) names.push_back("song.mml");
    for (const unsigned slot : fontSlots) names.push_back(fontName(slot));
    // Every target is checked before anything is written; the files are then
    // staged, built again from what was staged, and put in place together.
    ProjectFiles files(dir, names, replace, inputs);

    files.put("picture.png", pictureToPng(image));
    const auto area = image.bytes(kScriptText, kScriptTextSize);
    std::string script = scriptToText(area);
    try {
        (void)convertScript(script);
    } catch (const InputError&) {
        result.notes.push_back(
            "the script has no end marker inside the area; script.txt is left empty and "
            "the area's bytes are kept as patches");
        script.clear();
    }
    files.put("script.txt", script);
    if (hasSong) files.put("song.notes", formatNoteList(song));
    if (mml) files.put("song.mml", *mml);
    for (const unsigned slot : fontSlots) {
        CustomFont font{};
        const auto bytes =
            image.bytes(kCustomFonts + kCustomFontSize * (slot - 3), kCustomFontSize);
        std::copy(bytes.begin(), bytes.end(), font.begin());
        files.put(fontName(slot), writePsfFont(font));
    }

    // The manifest naming the files as `nameOf` calls them.
    const auto manifestFor = [&](const auto& nameOf) {
        std::string text =
            "# Made by introbuild extract. Build it with: introbuild build manifest.toml -o "
            "intro.img\n";
        text += "script = " + tomlString(nameOf("script.txt")) + "\n";
        text += "picture = " + tomlString(nameOf("picture.png")) + "\n";
        text += "banner = " + tomlString(bannerText(image)) + "\n\n";
        text += settingsManifest(image);
        if (!fontSlots.empty()) {
            text += "\n[fonts]\n";
            for (const unsigned slot : fontSlots)
                text += "slot" + std::to_string(slot) + " = " + tomlString(nameOf(fontName(slot))) +
                        "\n";
        }
        if (hasSong) {
            text += "\n[song]\nnotes = " + tomlString(nameOf("song.notes"));
            text += mml ? "  # song.mml holds the same notes\n" : "\n";
        }
        return text;
    };
    const auto staged = [&](const std::string& name) { return files.stagedName(name); };
    const auto itself = [](const std::string& name) { return name; };

    // Build what was staged and keep every byte it does not give back.
    const std::vector<uint8_t> want = imageToBytes(image);
    const auto rebuild = [&](const std::string& text) {
        return imageToBytes(buildProject(parseManifest(text, dir), "manifest.toml").image);
    };
    std::string patches;
    try {
        patches = patchesFor(want, rebuild(manifestFor(staged)));
        if (!patches.empty()) {
            patches = "\n# Bytes of the image that no other key holds.\n" + patches;
            result.notes.push_back("some bytes of the image have no key of their own; they are kept as [[patch]] "
                                   "entries in the manifest");
        }
        if (rebuild(manifestFor(staged) + patches) != want)
            throw ProjectError(dir.string() +
                               ": the extracted project does not build the same image");
    } catch (const InputError& e) {
        throw ProjectError((dir / "manifest.toml").string() + ": " + e.what());
    }
    files.put("manifest.toml", manifestFor(itself) + patches);
    result.written = files.commit();
    return result;
}

}  // namespace intro::authoring
