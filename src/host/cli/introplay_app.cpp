/*
 * Takes introplay from its arguments to an exit status. runIntroplay parses the options, prints a
 * ready answer such as the help, has the outputs checked and picks the image; then it writes or
 * checks that image, or hands it to play. play makes the front end, fills in the recording
 * defaults and runs the intro. A UsageError, ImageFileError or OutputError thrown on the way ends
 * as a line on `err` and status 2.
 */
#include "host/cli/introplay_app.h"

#include <memory>

#include "host/cli/options.h"
#include "host/files/appended_image.h"
#include "host/files/atomic_output.h"
#include "host/files/image_files.h"
#include "host/cli/introplay_files.h"
#include "host/cli/front_ends.h"
#include "host/record/record_format.h"
#include "host/run/poster_picture.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"
#include "image/image_check.h"

namespace host {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitLimits = 1;
constexpr int kExitError = 2;

// What a recording takes from the image where the command line is silent:
// its title, the image file's name (the program's for an image of its own),
// and an MP4's cover, the intro's poster (host/run/poster_picture.h).
Options withRecordingDefaults(Options o, const intro::IntroImage& image, const DosScreen& screen) {
    RecordOptions& r = o.record;
    if (!r.file) return o;
    const record::RecordFormat& format = record::recordFormatFor(*r.file);
    // An image given as demos/fire.img yields the title "fire"; a title from the command line is
    // kept.
    if (!r.title && format.titled)
        r.title = o.image ? o.image->stem().string() : "introplay";
    // The poster is worked out only when the format takes a cover and no time was given for it.
    if (!r.posterNs && format.cover) r.posterNs = posterPicture(image, screen).picture.timeNs;
    return o;
}

int play(const Options& given, const intro::IntroImage& image, std::ostream& out,
         std::ostream& err) {
    std::unique_ptr<FrontEnd> frontEnd = makeFrontEnd(given.headless ? "headless" : "window");
    if (!frontEnd) {
        err << "introplay: the window player is not built in; use --headless\n";
        return kExitError;
    }
    if (given.headless && given.keyAtNs.empty() && !given.untilNs) {
        err << "introplay: a headless run needs --key-at or --until to end\n";
        return kExitError;
    }
    const DosScreen screen =
        given.dosScreen ? loadDosScreen(*given.dosScreen) : defaultDosScreen();
    // These defaults depend on the loaded image and screen, so they are filled in here and not
    // while parsing. The run must get `o`, since `given` lacks them.
    const Options o = withRecordingDefaults(given, image, screen);
    // An output on standard output keeps it to itself.
    std::ostream& text = anyOutputIsStandardOutput(o) ? err : out;

    const RunResult result = frontEnd->run({image, screen, o, text});
    if (result.ended && result.textMode) text << result.topRow << "\n" << std::flush;
    return kExitOk;
}

}  // namespace

int runIntroplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const Options o = parseOptions(args);
        if (o.answer) {
            out << *o.answer;
            return kExitOk;
        }
        // Comes before the image is loaded, so a refused output path stops the program before that
        // work.
        prepareIntroplayOutputs(o);
        // The file argument wins; then an image appended to this binary (a
        // standalone player); then the built-in image.
        const std::optional<intro::IntroImage> appended =
            o.image ? std::nullopt : findOwnAppendedImage();
        const intro::IntroImage image = o.image    ? loadImageFile(*o.image)
                                        : appended ? *appended
                                                   : intro::makeDefaultImage();
        // Written before the check, so --write-image together with --check saves the image even
        // when it breaks limits, and the exit status is then the check's.
        if (o.writeImage) saveImageFile(image, *o.writeImage);
        if (o.check) {
            const auto violations = intro::checkImage(image);
            const std::string name = o.image    ? o.image->string()
                                     : appended ? "the appended image"
                                                : "the built-in image";
            for (const auto& v : violations) out << v.message() << "\n";
            if (!violations.empty()) {
                err << "introplay: " << name << " breaks " << violations.size()
                    << (violations.size() == 1 ? " limit\n" : " limits\n");
                return kExitLimits;
            }
            out << name << ": the image is valid\n";
            return kExitOk;
        }
        if (o.writeImage) return kExitOk;
        return play(o, image, out, err);
    } catch (const UsageError& e) {
        // No prefix here: a UsageError already starts with the program's name, unlike the two
        // errors below.
        err << e.what() << "\n";
    } catch (const intro::ImageFileError& e) {
        err << "introplay: " << e.what() << "\n";
    } catch (const OutputError& e) {
        err << "introplay: " << e.what() << "\n";
    }
    return kExitError;
}

}  // namespace host
