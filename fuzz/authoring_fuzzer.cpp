// The readers of outside files on arbitrary bytes: the authoring tools'
// (songs, fonts, scripts, manifests, note lists, pictures) and the player's
// own (the DOS screen, the command line, a player with an image appended).
// Each either gives its result or raises the error its tool prints as one
// line naming the file (InputError, UsageError, ImageFileError); any other
// exception, a crash or a sanitizer report is a fault. The first input byte
// chooses the reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/picture/import.h"
#include "authoring/project/manifest.h"
#include "authoring/script/lint.h"
#include "authoring/script/text.h"
#include "authoring/song/midi.h"
#include "authoring/song/mml.h"
#include "authoring/song/note_list.h"
#include "host/cli/options.h"
#include "host/files/appended_image.h"
#include "host/run/text_screen.h"
#include "image/image_file.h"

namespace {

using namespace intro::authoring;

void readWith(uint8_t reader, std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (reader % 12) {
        case 0:
            parseMml(text);
            break;
        case 1:
            parseMidi(bytes);
            break;
        case 2:
            parseMidi(bytes, MidiOptions{.track = 2, .percussion = true});
            break;
        case 3:
            readPsfFont(bytes);
            break;
        case 4:
            readFontSheet(bytes);
            break;
        case 5: {
            const auto script = convertScript(text);
            lintScript(script.bytes, LintContext{});
            break;
        }
        case 6:
            parseManifest(std::string(text), "/nonexistent-project");
            break;
        case 7:
            parseNoteList(text);
            break;
        case 8:
            importPicture(bytes, PictureOptions{.dithering = 0.0f, .reserved = {}});
            break;
        case 9:
            host::dosScreenFromText(text, "screen.txt");
            break;
        case 10: {
            // Arguments separated by zero bytes.
            std::vector<std::string> args(1);
            for (const char c : text) {
                if (c == 0)
                    args.emplace_back();
                else
                    args.back().push_back(c);
            }
            host::parseOptions(args);
            break;
        }
        case 11: {
            static const auto path = std::filesystem::temp_directory_path() /
                                     ("appended_fuzz_" + std::to_string(::getpid()));
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            host::findAppendedImage(path);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    try {
        readWith(data[0], std::span(data + 1, size - 1));
    } catch (const InputError&) {
    } catch (const host::UsageError&) {
    } catch (const intro::ImageFileError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "escaped: %s\n", e.what());
        std::abort();
    }
    return 0;
}
