/*
 * Turns introplay's arguments into an Options value. declare binds the options to the fields of
 * one Options object, partly through the parse functions here, which turn text into whole numbers,
 * sizes and nanoseconds and throw UsageError for a bad value. parseOptions builds a fresh command
 * line, parses into it, and returns early when a text such as the help was asked for. Otherwise it
 * checks the rules that span several options, which must wait until all values are in, and returns
 * a copy of the options.
 */
#include "host/cli/options.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "host/cli/build_info.h"
#include "host/cli/record_options.h"
#include "host/picture/scaled_picture.h"

namespace host {

namespace {

// A 4:3 screenshot from 320 x 240 (the picture's base size) to 7,680 x 5,760.
constexpr int kMinScreenshotWidth = 320, kMaxScreenshotWidth = 7680;

// Far beyond any intro anyone watches, and far below where nanoseconds in 64
// bits would overflow.
constexpr double kMaxSeconds = 1e7;

// Never returns, which the parse functions rely on: after a failed test they go on as if the value
// were good, as when parseScreenshotSize dereferences its optional.
[[noreturn]] void usage(const std::string& message) { throw UsageError("introplay: " + message); }

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Accepts digits only, with both bounds included. The digit test is needed because from_chars
// would take "-5". A number too big for an int, such as 99999999999, is still read to its end, so
// it passes the first test and is reported as out of range, not as malformed. Leading zeros are
// allowed: "007" is 7.
int parseWhole(const std::string& text, const std::string& option, int lowest, int highest) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || error == std::errc::invalid_argument || end != text.data() + text.size())
        usage(option + ": " + inQuotes(text) + " is not a whole number");
    if (error == std::errc::result_out_of_range || number < lowest || number > highest)
        usage(option + ": " + text + " is out of range (" + std::to_string(lowest) + " to " +
              std::to_string(highest) + ")");
    return number;
}

Size parseScreenshotSize(const std::string& text) {
    const std::optional<Size> size = parseSizeText(text);
    if (!size) usage("--screenshot-size: " + inQuotes(text) + " is not WIDTHxHEIGHT, such as 1280x960");
    // Cross-multiplied to stay in whole numbers: 1280x960 gives 3840 on both sides, while 1280x800
    // gives 3840 and 3200 and is refused.
    if (size->width * 3 != size->height * 4)
        usage("--screenshot-size: " + text + " is not 4:3, the screen's shape (640x480, 1280x960, ...)");
    // The width alone is enough here, since the 4:3 test has already tied the height to it.
    if (size->width < kMinScreenshotWidth || size->width > kMaxScreenshotWidth)
        usage("--screenshot-size: " + text + " is out of range (320x240 to 7680x5760)");
    return *size;
}

// Returns nanoseconds: "1.5" gives 1,500,000,000. Signs pass the character test for the sake of
// exponents such as 1e-3, but the first character must be a digit or a point, so "-1" and "+1" are
// refused. A value too large for a double, such as 1e400, makes from_chars fail and is reported as
// not a number of seconds.
uint64_t parseSeconds(const std::string& text, const std::string& option) {
    // Plain decimal only: no sign, no hexadecimal, no "inf" or "nan", which
    // from_chars would otherwise take.
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos &&
                       (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.');
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (!plain || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        usage(option + ": " + inQuotes(text) + " is not a number of seconds");
    if (seconds > kMaxSeconds)
        usage(option + ": " + text + " seconds is out of range (0 to " +
              std::to_string(static_cast<long>(kMaxSeconds)) + ")");
    // Rounded, not cut off, so that a product landing just under a whole nanosecond does not lose
    // one. The limit above keeps it at 1e16 or less, well inside 64 bits.
    return static_cast<uint64_t>(std::llround(seconds * 1e9));
}

namespace {

// Every option of introplay, with its help: the one place to add one.
void declare(cli::Command& c, Options& o, bool& volumeGiven) {
    c.argument(
        "IMAGE",
        "an image file (128,538 bytes); without it, the image appended to this program "
        "(a standalone player), else the built-in image",
        [&o](const std::string& v) {
            if (v.empty()) usage("an empty argument is not an image file");
            o.image = v;
        },
        true);

    c.flag("--headless", o.headless,
           "no window and no audio device; emulated time as fast as possible");
    c.repeatable("--key-at", "SECONDS",
                 "a keystroke enters the keyboard buffer at that emulated time; repeatable",
                 [&o](const std::string& v) { o.keyAtNs.push_back(parseSeconds(v, "--key-at")); });
    c.option("--until", "SECONDS",
             "end the run at that emulated time if the intro is still playing",
             [&o](const std::string& v) { o.untilNs = parseSeconds(v, "--until"); });
    c.option("--dos-screen", "FILE", "the text screen at start, from up to 25 lines of UTF-8 text",
             o.dosScreen);

    c.group("Outputs of a run");
    c.repeatable("--screenshot", "SECONDS:PNG",
                 "the frame the display shows at that emulated time; repeatable",
                 [&o](const std::string& spec) {
                     // Split at the first colon, so the file name may hold more of them:
                     // "2:a:b.png" is the frame at 2 s, saved as a:b.png. With nothing before the
                     // colon, parseSeconds refuses the empty time.
                     const auto colon = spec.find(':');
                     if (colon == std::string::npos)
                         usage("--screenshot: " + inQuotes(spec) + " is not SECONDS:PNG (no ':')");
                     if (colon + 1 == spec.size())
                         usage("--screenshot: " + inQuotes(spec) + " names no file");
                     o.screenshots.push_back({parseSeconds(spec.substr(0, colon), "--screenshot"),
                                              spec.substr(colon + 1)});
                 });
    c.option("--screenshot-size", "WxH",
             "the screenshots at a 4:3 size (640x480, 1280x960, ...), scaled as the window "
             "scales; without it, the screen's own 320 x 200 (or 720 x 400)",
             [&o](const std::string& v) { o.screenshotSize = parseScreenshotSize(v); });
    c.option("--wav", "FILE", "the speaker sound of the whole run, 48 kHz, 16-bit mono", o.wav);
    c.option("--text-screen", "FILE", "after the run, the 80 x 25 text screen as 25 lines of UTF-8",
             o.textScreen);
    c.option("--events", "FILE",
             "JSON Lines, one event a line: mode sets, speaker changes, keys taken, the end or the stop",
             o.events);

    record::declareRecordOptions(c, o.record);

    c.group("The window");
    c.flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 or Alt+Enter toggles it)");
    c.option("--scale", "N", "the window at N times 320 x 240 (1 to 16)",
             [&o](const std::string& v) { o.scale = parseWhole(v, "--scale", 1, 16); });
    c.flag("--no-aspect", o.noAspect, "square pixels instead of the 4:3 picture");
    c.option("--volume", "0..100",
             "the speaker's loudness (50 unless given: the level of a shared recording)",
             [&](const std::string& v) {
                 // Kept apart from the value because the volume has a default: --volume 50 must
                 // still count as given when parseOptions refuses window options with --headless.
                 volumeGiven = true;
                 o.volume = parseWhole(v, "--volume", 0, 100);
             });
    c.flag("--mute", o.mute, "no sound");
    c.flag("--reload", o.reload,
           "play IMAGE again from the same moment whenever its file changes (F5 restarts, F6 "
           "pauses); takes no --until and no outputs");
    c.flag("--verbose", o.verbose,
           "the messages of SDL and the sound and display libraries on standard error");

    c.group("The image");
    c.flag("--check", o.check, "list every limit the image breaks, then exit 1; exit 0 when none");
    c.option("--write-image", "FILE",
             "write the image it would play (built-in, given or appended) and exit", o.writeImage);

    c.footer(
        "Emulated time 0 is the start of the player; times are seconds, as in 1.5 or 20. "
        "F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot, F9 starts and stops a "
        "recording (introplay-NNNN.mp4), any other key goes to the intro.\n\n"
        "Exit status: 0 when the intro ended, --until stopped it or the window was closed; 1 when "
        "--check found broken limits; 2 for a usage error or a file that cannot be read, is not an "
        "image or cannot be written, with one line on standard error that names the file and the "
        "reason.\n\n"
        "introbuild(1) makes images. Where the original player left a choice open, the choice "
        "made is described in " INTRO_DOC("decisions.md") ".");
}

// introplay's command line, declared into its options.
struct IntroplayCommandLine {
    // The declarations keep references to `o` and `volumeGiven`, so both must outlive the parsing
    // done by `line`. They are declared first and so are initialized before it.
    Options o;
    bool volumeGiven = false;
    cli::CommandLine line{
        "introplay",
        "Plays a DOS-era VGA intro image: in a window with its sound, or headless, recording "
        "screenshots, sound and events on emulated time.",
        "introplay " INTRO_VERSION};

    IntroplayCommandLine() { declare(line.root(), o, volumeGiven); }
};

}  // namespace

std::string usageText() { return IntroplayCommandLine().line.help(); }

Options parseOptions(const std::vector<std::string>& args) {
    IntroplayCommandLine command;
    // A request for text skips the rules below, and the Options returned holds nothing but
    // defaults and that text.
    if (const cli::Parsed parsed = command.line.parse(args); parsed.text) {
        Options answer;
        answer.answer = parsed.text;
        return answer;
    }
    const Options& o = command.o;
    const bool volumeGiven = command.volumeGiven;

    // The two may be given together; the message then names --check. --headless is not among the
    // options refused here.
    if (o.check || o.writeImage) {
        const char* what = o.check ? "--check" : "--write-image";
        const bool recording = !o.keyAtNs.empty() || o.untilNs || !o.screenshots.empty() || o.wav ||
                               o.textScreen || o.dosScreen || o.events || o.record.file;
        if (recording)
            usage(std::string(what) + " does not play the intro; leave out the options of a run");
    }
    if (o.headless && (o.fullscreen || o.scale || o.noAspect || volumeGiven || o.mute))
        usage(
            "--fullscreen, --scale, --no-aspect, --volume and --mute are for the window; "
            "leave them out with --headless");
    if (o.reload && (o.headless || !o.image || o.untilNs || !o.screenshots.empty() || o.wav ||
                     o.events || o.textScreen || o.record.file))
        usage("--reload plays an IMAGE file in the window, and takes no --until and no outputs");
    if (o.untilNs) {
        for (const auto& shot : o.screenshots) {
            // A screenshot at exactly the --until time is accepted: with --until 20, 20:a.png
            // passes and 20.5:a.png is refused.
            if (shot.timeNs > *o.untilNs)
                usage("--screenshot " + shot.file.string() + ": its time lies after --until");
        }
    }
    record::checkRecordOptions(o);
    return o;
}

}  // namespace host
