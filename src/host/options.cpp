/*
 * Turns the command line into an Options value, or throws UsageError with a message for the user.
 * parseOptions walks the arguments once, converting numbers through parseWhole and parseSeconds,
 * and checks combinations of options only after the walk, so their order on the command line does
 * not matter. Times are held as whole nanoseconds.
 */
#include "host/options.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace host {

namespace {

// Far beyond any intro anyone watches, and far below where nanoseconds in 64
// bits would overflow.
constexpr double kMaxSeconds = 1e7;

// Never returns, so code after a failed check can rely on the condition it tested.
[[noreturn]] void usage(const std::string& message) { throw UsageError("introplay: " + message); }

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// A whole number from `lowest` to `highest`, in plain decimal digits.
int parseWhole(const std::string& text, const std::string& option, int lowest, int highest) {
    int number = 0;
    // from_chars alone would take "-3" and stop quietly at the x of "12x"; the digit test and the
    // end test refuse both.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || error == std::errc::invalid_argument || end != text.data() + text.size())
        usage(option + ": " + inQuotes(text) + " is not a whole number");
    // A number too big for int, such as 99999999999, still consists of digits only, so it gets the
    // range message and not the one above.
    if (error == std::errc::result_out_of_range || number < lowest || number > highest)
        usage(option + ": " + text + " is out of range (" + std::to_string(lowest) + " to " +
              std::to_string(highest) + ")");
    return number;
}

}  // namespace

// The first character must be a digit or a point, which shuts out a leading sign, while "1e-3"
// passes and gives 1,000,000 ns. Text such as "1-2" has only permitted characters but is refused
// because from_chars stops before its end.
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
    // Rounds to the nearest nanosecond, since a decimal fraction held as a double may land just
    // below the whole number meant. The limit above keeps the product at or under 1e16, well
    // within 64 bits.
    return static_cast<uint64_t>(std::llround(seconds * 1e9));
}

// The ranges quoted for --scale and --volume are enforced by the parseWhole calls in parseOptions;
// change both together.
std::string usageText() {
    return "usage: introplay [IMAGE] [options]\n"
           "Plays an intro image (the built-in one without IMAGE).\n"
           "\n"
           "  IMAGE                    an image file of 128538 bytes\n"
           "  --headless               no window and no audio; emulated time as fast as possible\n"
           "  --key-at SECONDS         a keystroke at that emulated time; repeatable\n"
           "  --until SECONDS          end the run at that emulated time if the intro still plays\n"
           "  --screenshot SECONDS:PNG the frame the display shows at that time; repeatable\n"
           "  --wav FILE               the speaker sound of the whole run, 48 kHz, 16-bit mono\n"
           "  --text-screen FILE       after the run, the 80 x 25 text screen as UTF-8\n"
           "  --dos-screen FILE        the text screen at start, from up to 25 lines of UTF-8\n"
           "  --events FILE            mode, speaker, key and end events as JSON Lines\n"
           "  --fullscreen             start the window in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --scale N                the window at N times 320 x 240 (1 to 16)\n"
           "  --no-aspect              square pixels instead of a 4:3 picture\n"
           "  --volume 0..100          the speaker's loudness (50 unless given)\n"
           "  --mute                   no sound\n"
           "  --check                  list every limit the image breaks (exit 1), or none (exit 0)\n"
           "  --write-image FILE       write the image it would play, and exit\n"
           "  --help                   this text\n"
           "  --version                the version\n";
}

// Flags may be repeated, --key-at and --screenshot add to their lists, and other options that take
// a value are refused the second time.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool optionsEnded = false;
    bool volumeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // A copy, because an inline value is cut off it below.
        std::string arg = args[i];
        // Anything not starting with "--" is the image, as is everything after a bare "--". That
        // lets "-- -x.bin" name a file that would otherwise be reported as an unknown option; a
        // lone "-" is taken as a file name too.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (arg.empty()) usage("an empty argument is not an image file");
            if (!optionsEnded && arg[0] == '-' && arg != "-") usage("unknown option " + inQuotes(arg));
            if (o.image) usage("only one image can be played (" + o.image->string() + " and " + arg + ")");
            o.image = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" and "--name value" alike.
        std::optional<std::string> inlineValue;
        // Splits at the first '=', so "--wav=a=b.wav" gives the value "a=b.wav". arg shrinks to
        // the bare name that the comparisons and messages below use.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // Fetches the option's value, moving i past the next argument when there is no inline one;
        // call it once per option, or it would swallow another argument. The next argument is
        // taken as it stands, even if it starts with "--".
        const auto value = [&]() -> std::string {
            if (inlineValue) {
                if (inlineValue->empty()) usage(arg + " needs a value");
                return *inlineValue;
            }
            if (i + 1 >= args.size()) usage(arg + " needs a value");
            return args[++i];
        };
        // An inline value is refused even when empty, so "--mute=" is an error.
        const auto flag = [&](bool& target) {
            if (inlineValue) usage(arg + " takes no value");
            target = true;
        };
        // Tests for a repeat before calling value, so a second "--wav" with nothing after it is
        // reported as a repeat.
        const auto file = [&](std::optional<std::filesystem::path>& target) {
            if (target) usage(arg + " is given twice");
            target = value();
        };

        if (arg == "--headless") flag(o.headless);
        else if (arg == "--check") flag(o.check);
        else if (arg == "--help") flag(o.help);
        else if (arg == "--version") flag(o.version);
        else if (arg == "--key-at") o.keyAtNs.push_back(parseSeconds(value(), arg));
        else if (arg == "--until") {
            if (o.untilNs) usage("--until is given twice");
            o.untilNs = parseSeconds(value(), arg);
        } else if (arg == "--screenshot") {
            const std::string spec = value();
            // The first colon separates the two parts, so the file name may hold more:
            // "1.5:C:\\a.png" means 1.5 seconds and "C:\\a.png". An empty time, as in ":a.png", is
            // refused by parseSeconds.
            const auto colon = spec.find(':');
            if (colon == std::string::npos)
                usage("--screenshot: " + inQuotes(spec) + " is not SECONDS:PNG (no ':')");
            if (colon + 1 == spec.size()) usage("--screenshot: " + inQuotes(spec) + " names no file");
            o.screenshots.push_back({parseSeconds(spec.substr(0, colon), arg), spec.substr(colon + 1)});
        } else if (arg == "--wav") file(o.wav);
        else if (arg == "--text-screen") file(o.textScreen);
        else if (arg == "--dos-screen") file(o.dosScreen);
        else if (arg == "--events") file(o.events);
        else if (arg == "--write-image") file(o.writeImage);
        else if (arg == "--fullscreen") flag(o.fullscreen);
        else if (arg == "--no-aspect") flag(o.noAspect);
        else if (arg == "--mute") flag(o.mute);
        else if (arg == "--scale") {
            if (o.scale) usage("--scale is given twice");
            o.scale = parseWhole(value(), arg, 1, 16);
        } else if (arg == "--volume") {
            // A separate flag is needed because 0 is a valid volume; the check against --headless
            // below uses it too.
            if (volumeGiven) usage("--volume is given twice");
            volumeGiven = true;
            o.volume = parseWhole(value(), arg, 0, 100);
        }
        else usage("unknown option " + inQuotes(arg));
    }

    // Returns before the combination checks, so --help works beside options that clash; errors
    // found during the walk still throw.
    if (o.help || o.version) return o;
    // --check and --write-image may be given together; a message then names --check.
    if (o.check || o.writeImage) {
        const char* what = o.check ? "--check" : "--write-image";
        const bool recording = !o.keyAtNs.empty() || o.untilNs || !o.screenshots.empty() || o.wav ||
                               o.textScreen || o.dosScreen || o.events;
        if (recording) usage(std::string(what) + " does not play the intro; leave out the options of a run");
    }
    if (o.headless && (o.fullscreen || o.scale || o.noAspect || volumeGiven || o.mute))
        usage("--fullscreen, --scale, --no-aspect, --volume and --mute are for the window; "
              "leave them out with --headless");
    if (o.untilNs) {
        for (const auto& shot : o.screenshots) {
            // A screenshot at exactly the --until time is accepted.
            if (shot.timeNs > *o.untilNs)
                usage("--screenshot " + shot.file.string() + ": its time lies after --until");
        }
    }
    return o;
}

}  // namespace host
