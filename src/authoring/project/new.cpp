/*
 * Makes the files of a starter project in memory and leaves writing them to the caller. The
 * script, the tune and the head of the manifest are fixed text; the picture and the remaining
 * settings are both taken from one default image, so they agree with each other. The names in the
 * manifest's head must match the names starterProject gives its files.
 */
#include "authoring/project/new.h"

#include <string>

#include "authoring/project/extract.h"
#include "authoring/project/picture.h"
#include "image/default_image.h"

namespace intro::authoring {

namespace {

// Each command stands right before the words that describe it, so the reader sees its effect
// there; [Ts 1] after "speed," and [Ti 1,16] after "fonts" set the earlier values again.
constexpr const char* kScript =
    "[Tf 2][Ti 1,16][M 1]Welcome to your own intro!   This text is script.txt: edit it, then run\n"
    "\"introbuild build manifest.toml -o intro.img\" and \"introplay intro.img\".   [Tc 15]Commands in\n"
    "brackets change the scroller as the text reaches them: [Ti 4,16]gradients, [Ts 2]speed,[Ts 1]\n"
    "[Tw 0]a bouncing band, [Tf 1][Tc 14]fonts[Tf 2][Ti 1,16] and more (docs/authoring.md has them all).\n"
    "Press any key to leave.          [Tw 4]\n"
    "[END]\n";

// Every '>' (octave up) is matched by a '<' (octave down) within its phrase, so each phrase starts
// again in the octave O4 set.
constexpr const char* kSong =
    "' A short tune in the music macro language of BASIC's PLAY statement.\n"
    "T140 O4 L8 MN\n"
    "C E G > C < G E C P8  D F A > D < A F D P8\n"
    "E G B > E < B G E P8  ML C4 E4 G2 MN P4\n";

// settingsManifest's text is joined straight onto the end of this. In TOML a key belongs to the
// last table header above it, so a new top-level key has to stand before [picture]; put at the
// end, it would fall into [song].
constexpr const char* kManifestHead =
    "# An intro project. Build it with: introbuild build manifest.toml -o intro.img\n"
    "# Every key is in docs/authoring.md; whatever is left out keeps the built-in value.\n"
    "script = \"script.txt\"\n"
    "banner = \"Made with introbuild - see you soon!\"\n"
    "\n"
    "# Your own picture goes here: PNG, JPEG, BMP, GIF or ILBM (.lbm), any size.\n"
    "# The screen is 320 x 200 shown at 4:3 (its pixels are taller than wide);\n"
    "# other sizes are fitted to it and reduced to the 256 colours the text and\n"
    "# cycling leave free. An ILBM's colour ranges cycle as its editor cycles them.\n"
    "[picture]\n"
    "file = \"picture.png\"\n"
    "fit = \"crop\"          # \"crop\" fills the screen, \"pad\" shows all of it, \"stretch\"\n"
    "dither = 1.0          # 0 (none) to 1 (full)\n"
    "# Entry 0 (black: the wipes), the colours the script draws with and the\n"
    "# cycling ranges stay out of a reduced picture by themselves (auto_reserve).\n"
    "\n"
    "# Cycling slot 0 turns entries 245-252: this picture's running lights. In a\n"
    "# photo of your own, its brightest pixels (lightness) take those entries as\n"
    "# a ramp of their own and shimmer; a rectangle (region), a mask picture or\n"
    "# a hue can name what moves instead.\n"
    "[[cycle]]\n"
    "slot = 0\n"
    "first = 245\n"
    "last = 252\n"
    "delay = 2\n"
    "direction = \"up\"\n"
    "lightness = [0.7, 1.0]\n"
    "\n"
    "[song]\n"
    "mml = \"song.mml\"\n"
    "\n";

}  // namespace

std::vector<ProjectFile> starterProject() {
    const IntroImage image = makeDefaultImage();
    // Copies the characters without the terminating zero, so the files hold text alone.
    const auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    return {{"manifest.toml", text(std::string(kManifestHead) + settingsManifest(image))},
            {"picture.png", pictureToPng(image)},
            {"script.txt", text(kScript)},
            {"song.mml", text(kSong)}};
}

}  // namespace intro::authoring
