/*
 * Adds the recording options to introplay's command line, then judges them as a whole. Declaring
 * binds each option to a field of RecordOptions, directly or through a lambda that parses and
 * range-checks that one value. Whatever depends on several options waits for checkRecordOptions,
 * which needs the finished command line, since --title may stand before --record. Refusals made
 * here go through usage(), which throws UsageError.
 */
#include "host/cli/record_options.h"

#include <charconv>
#include <cstdio>

#include "host/cli/command_line.h"
#include "host/cli/options.h"
#include "host/headless/progress_line.h"
#include "host/record/record_preflight.h"
#include "host/record/record_settings.h"
#include "host/run/sharing_level.h"

namespace host::record {

namespace {

[[noreturn]] void usage(const std::string& message) { throw UsageError("introplay: " + message); }

// Sites ask for 24 to 60; more than the display's 70 only repeats frames.
constexpr int kMaxFps = 240;
// Far beyond a hold anyone wants, short of a tail that would dwarf the run.
constexpr uint64_t kMaxTailNs = 3'600'000'000'000;
// From near silence to well past where the speaker clips (its raw peak is
// -4.3 dBFS).
constexpr double kMinGainDb = -60, kMaxGainDb = 20;

// Takes the sign by hand because std::from_chars accepts a leading minus but no plus: "+3.5" is
// read from the 3. A lone "+" is left in place and fails to parse.
double parseGain(const std::string& text) {
    // A plain signed decimal: no "inf", "nan" or hexadecimal.
    const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    double db = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), db);
    // from_chars would also take "inf", "nan" and exponents, so the characters are checked apart:
    // "1e1" is refused for its e. Comparing `end` below catches what stops halfway, such as
    // "1.2.3".
    const bool plain = text.find_first_not_of("0123456789.+-") == std::string::npos;
    if (text.empty() || !plain || error != std::errc() || end != text.data() + text.size())
        usage("--record-gain: " + text + " is not a number of decibels");
    // Both bounds are themselves allowed. The message spells them out, so it has to change with
    // the constants.
    if (db < kMinGainDb || db > kMaxGainDb)
        usage("--record-gain: " + text + " dB is out of range (-60 to 20)");
    return db;
}

std::string decibels(double db) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", db);
    return text;
}

}  // namespace

// The lambdas keep a reference to `o`, which must therefore outlive every call of them.
void declareRecordOptions(cli::Command& c, RecordOptions& o) {
    c.group("Recording");
    c.option("--record", "FILE",
             "record the run as video or an animated picture, its format from the extension: " +
                 recordFormatList(),
             o.file);
    c.option("--record-size", "WxH",
             "the recording's picture size (1440x1080 for video, 640x480 for GIF and APNG); "
             "both screens fill it at 4:3, centred on black when its shape is another",
             o.size);
    c.option("--record-fit", "keep|stretch",
             "keep the picture 4:3 in a frame of another shape, on black bars (keep, unless "
             "given), or stretch it to fill the frame",
             [&o](const std::string& v) {
                 if (v != "keep" && v != "stretch")
                     usage("--record-fit: " + v + ": expected keep or stretch");
                 o.stretch = v == "stretch";
             });
    // Only whole numbers are taken, so the display's own rate is had by leaving the option out; 0
    // and 241 are refused.
    c.option("--fps", "N",
             "video frames a second (the display's own 70.086 unless given); GIF and APNG "
             "at most N frames a second",
             [&o](const std::string& v) { o.fps = parseWhole(v, "--fps", 1, kMaxFps); });
    c.option("--record-gain", "DB",
             "the sound's gain in dB over the speaker's own level (" + decibels(kSharingGainDb) +
                 " for MP4 and WebM, which brings it to -16 LUFS for sharing; 0 for MKV); 0 "
                 "keeps the speaker's level",
             [&o](const std::string& v) { o.gainDb = parseGain(v); });
    c.flag("--force", o.force,
           "record even when the recording is expected to take more than the free space of "
           "its disk");
    c.option("--title", "TEXT",
             "an MP4's or WebM's title in its metadata (the image file's name unless given)",
             o.title);
    c.option("--poster", "SECONDS",
             "an MP4's cover picture: the picture shown at that emulated time (the first "
             "complete picture after the intro's opening unless given)",
             [&o](const std::string& v) { o.posterNs = parseSeconds(v, "--poster"); });
    c.option("--record-tail", "SECONDS",
             "how long the recording holds the final screen after the intro ends (2 unless "
             "given)",
             [&o](const std::string& v) {
                 o.tailNs = parseSeconds(v, "--record-tail");
                 // Exactly 3600 seconds passes; 3600.5 becomes 3,600,500,000,000 ns and is
                 // refused.
                 if (*o.tailNs > kMaxTailNs)
                     usage("--record-tail: " + v + " seconds is out of range (0 to 3600)");
             });
}

void checkRecordOptions(const Options& o) {
    const RecordOptions& r = o.record;
    if (!r.file) {
        // tailNs is tested for being present, not for its value, so "--record-tail 0" without
        // --record is refused too.
        if (r.size || r.stretch || r.fps || r.tailNs || r.gainDb || r.force || r.title ||
            r.posterNs)
            usage(
                "--record-size, --record-fit, --fps, --record-tail, --record-gain, --force, "
                "--title and --poster go with --record");
        return;
    }
    if (const auto why = whyRecordingUnavailable()) usage(*why);
    // The format found here decides the title and poster checks below, so this has to come before
    // them.
    const RecordSettings settings = recordSettingsFor(r);  // the format and the size
    if (r.title && !settings.format->titled)
        usage("--title: only an MP4 or a WebM carries a title");
    if (r.posterNs && !settings.format->cover)
        usage("--poster: only an MP4 has a cover picture");
    refuseEmptyRecording(o);
    // A run bounded by --until or --key-at: its length is known before it.
    const uint64_t lengthNs = expectedRunNs(o);
    // A length of 0 gives nothing to estimate from, so the space check is skipped. --force skips
    // this check alone; those above still hold.
    if (!r.force && lengthNs > 0) refuseWhatWillNotFit(settings, lengthNs);
}

}  // namespace host::record
