/*
 * Unpacks an image into project files and checks them by building them again in memory.
 * extractProject decodes the picture, script, song and fonts, writes a manifest round the text of
 * settingsManifest, and compares the built bytes with the image's own. Bytes that differ become
 * patches, and a second build with those patches must match exactly, or the extraction throws. The
 * files are handed back to the caller, not written to disk.
 */
#include "authoring/project/extract.h"

#include <cstring>
#include <map>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/build.h"
#include "authoring/project/file_kind.h"
#include "authoring/project/inputs.h"
#include "authoring/project/manifest.h"
#include "authoring/project/picture.h"
#include "authoring/project/setting_names.h"
#include "authoring/project/settings.h"
#include "authoring/script/text.h"
#include "authoring/song/mml_writer.h"
#include "authoring/song/note_list.h"
#include "image/cp437.h"
#include "image/default_image.h"
#include "image/image_file.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

std::string hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // A space parts each group of 32 bytes: 40 bytes give 64 digits, a space and 16 more.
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
    // got is read at want's positions, so it must be at least as long as want.
    for (size_t i = 0; i < want.size();) {
        if (want[i] == got[i]) {
            ++i;
            continue;
        }
        size_t end = i + 1, lastDiff = i;
        // The run goes on while the next difference is at most 8 bytes past the last one.
        // Differences at 10 and 18, with seven equal bytes between, make one patch of 9 bytes; at
        // 10 and 19 they make two patches.
        while (end < want.size() && end - lastDiff <= 8) {
            if (want[end] != got[end]) lastDiff = end;
            ++end;
        }
        // Taken from want and cut at the last difference, so the equal bytes scanned after it are
        // left out, while those between two joined differences are written too.
        const std::span<const uint8_t> run(want.data() + i, lastDiff + 1 - i);
        out += "\n[[patch]]\nat = " + std::to_string(i) + "\nbytes = \"" + hex(run) + "\"\n";
        i = lastDiff + 1;
    }
    return out;
}

std::string bannerText(const IntroImage& image) {
    // Only the zeros at the end are dropped. One inside the banner stays as a NUL character, so
    // what follows it keeps its position.
    size_t end = kExitBannerSize;
    while (end > 0 && image.exitBanner[end - 1] == 0) --end;
    std::string out;
    for (size_t i = 0; i < end; ++i)
        out += image.exitBanner[i] == 0 ? std::string(1, '\0') : intro::cp437ToUtf8(image.exitBanner[i]);
    return out;
}

}  // namespace

std::string settingsManifest(const IntroImage& image) {
    const IntroImage base = makeDefaultImage();
    std::string out;
    std::string_view table;
    for (const Setting& s : settings()) {
        // A header is written whenever the table's name changes, so settings() must keep the
        // settings of one table together: TOML does not allow a table to be opened twice.
        if (s.table() != table) {
            out += std::string(table.empty() ? "" : "\n") + "[" + std::string(s.table()) + "]\n";
            table = s.table();
        }
        out += std::string(s.name()) + " = " + s.written(s.field.get(image)) + "\n";
    }
    std::string masks;
    // Values of 277 at the end are left off, but one before another value is kept: 5, 277, 9 and
    // five more of 277 give [5, 277, 9]. The key has no header of its own, so it belongs to the
    // last table opened above.
    size_t used = 8;
    while (used > 0 && kMaskColours.get(image, used - 1) == 277) --used;
    for (size_t i = 0; i < used; ++i) masks += (i ? ", " : "") + std::to_string(kMaskColours.get(image, i));
    out += "mask_colours = [" + masks + "]\n";
    for (size_t s = 0; s < kCycleSlots; ++s) {
        // A slot equal to the default image's in all four fields gets no table. The [[cycle]]
        // tables come after mask_colours, because a plain key written below one would fall into
        // it.
        const bool same = kCycleFirst.get(image, s) == kCycleFirst.get(base, s) &&
                          kCycleLast.get(image, s) == kCycleLast.get(base, s) &&
                          kCycleDelay.get(image, s) == kCycleDelay.get(base, s) &&
                          kCycleDirection.get(image, s) == kCycleDirection.get(base, s);
        if (same) continue;
        out += "\n[[cycle]]\nslot = " + std::to_string(s) + "\n";
        out += "first = " + std::to_string(kCycleFirst.get(image, s)) + "\n";
        out += "last = " + std::to_string(kCycleLast.get(image, s)) + "\n";
        out += "delay = " + std::to_string(kCycleDelay.get(image, s)) + "\n";
        out += "direction = " + choiceText(directionNames(), kCycleDirection.get(image, s)) + "\n";
    }
    return out;
}

ExtractedProject extractProject(const IntroImage& image, const std::string& folder) {
    ExtractedProject result;
    const NoteList song = readSong(image);
    const bool hasSong = kSongNoteCount.get(image) != 0;
    // formatMml can give nothing even for an image with a song; the song then goes out as
    // song.notes alone.
    const std::optional<std::string> mml = hasSong ? formatMml(song.events) : std::nullopt;
    std::vector<unsigned> fontSlots;
    for (unsigned slot = 3; slot <= 6; ++slot)
        if (kFontSlotRomSelectors.get(image, slot) == 0) fontSlots.push_back(slot);
    const auto fontName = [](unsigned slot) { return "font" + std::to_string(slot) + ".psf"; };

    std::map<std::string, std::vector<uint8_t>> files;
    const auto put = [&](const std::string& name, std::vector<uint8_t> bytes) {
        // The list gets its copy before the move below empties bytes. The list keeps the order of
        // the files, while the map feeds the trial builds.
        result.files.push_back({name, bytes});
        files[name] = std::move(bytes);
    };
    const auto putText = [&](const std::string& name, const std::string& text) {
        put(name, std::vector<uint8_t>(text.begin(), text.end()));
    };
    put("manifest.toml", {});  // written last, once the rest is known; named first
    put("picture.png", pictureToPng(image));
    const auto area = image.bytes(kScriptText, kScriptTextSize);
    std::string script = scriptToText(area);
    // The converted script is thrown away; the call only finds out whether this text can be built
    // again.
    try {
        (void)convertScript(script);
    } catch (const InputError&) {
        result.notes.push_back(
            "the script has no end marker inside the area; script.txt is left empty and "
            "the area's bytes are kept as patches");
        script.clear();
    }
    putText("script.txt", script);
    if (hasSong) putText("song.notes", formatNoteList(song));
    if (mml) putText("song.mml", *mml);
    for (const unsigned slot : fontSlots) {
        CustomFont font{};
        // The fonts are stored from slot 3 on, so slot 5 starts two font sizes in.
        const auto bytes =
            image.bytes(kCustomFonts + kCustomFontSize * (slot - 3), kCustomFontSize);
        std::copy(bytes.begin(), bytes.end(), font.begin());
        put(fontName(slot), writePsfFont(font));
    }

    // script, picture and banner have to come before the first table header, or TOML would read
    // them as keys of that table.
    const auto manifestFor = [&]() {
        std::string text =
            "# Made by introbuild extract. Build it with: introbuild build manifest.toml -o "
            "intro.img\n";
        text += "script = " + tomlString("script.txt") + "\n";
        text += "picture = " + tomlString("picture.png") + "\n";
        text += "banner = " + tomlString(bannerText(image)) + "\n\n";
        text += settingsManifest(image);
        if (!fontSlots.empty()) {
            text += "\n[fonts]\n";
            for (const unsigned slot : fontSlots)
                text += "slot" + std::to_string(slot) + " = " + tomlString(fontName(slot)) + "\n";
        }
        if (hasSong) {
            // The build takes the song from song.notes. song.mml appears only in a TOML comment,
            // so the trial builds do not test it.
            text += "\n[song]\nnotes = " + tomlString("song.notes");
            text += mml ? "  # song.mml holds the same notes\n" : "\n";
        }
        return text;
    };

    // Build the files again and keep every byte the build does not give back.
    MemoryInputs inputs;
    // Keyed by folder and name joined, to match the manifest, which is parsed with the same
    // folder.
    for (const auto& [name, bytes] : files) inputs.files[fileInFolder(folder, name)] = bytes;
    const std::vector<uint8_t> want = imageToBytes(image);
    const auto rebuild = [&](const std::string& text) {
        return imageToBytes(buildProject(parseManifest(text, folder), inputs, "manifest.toml").image);
    };
    std::string patches;
    try {
        // The first build runs without patches, to find the bytes that the keys and files do not
        // give back.
        patches = patchesFor(want, rebuild(manifestFor()));
        if (!patches.empty()) {
            patches = "\n# Bytes of the image that no other key holds.\n" + patches;
            result.notes.push_back("some bytes of the image have no key of their own; they are kept as [[patch]] "
                                   "entries in the manifest");
        }
        // This build runs even when there are no patches, and its bytes are compared in full, so a
        // project that gives another image is not returned.
        if (rebuild(manifestFor() + patches) != want)
            throw ProjectError(folder + ": the extracted project does not build the same image");
    } catch (const InputError& e) {
        // The inputs are the files just made, so an input error here is reported as a failed
        // extraction, at the manifest.
        throw ProjectError(fileInFolder(folder, "manifest.toml") + ": " + e.what());
    }
    const std::string manifest = manifestFor() + patches;
    // Fills the entry put in first with no bytes. The map's copy stays empty, as the builds get
    // the manifest as text.
    result.files.front().bytes.assign(manifest.begin(), manifest.end());
    return result;
}

}  // namespace intro::authoring
