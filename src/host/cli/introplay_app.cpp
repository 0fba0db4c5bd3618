#include "host/cli/introplay_app.h"

#include <memory>

#include "host/cli/options.h"
#include "host/files/appended_image.h"
#include "host/files/atomic_output.h"
#include "host/files/image_files.h"
#include "host/cli/introplay_files.h"
#include "host/cli/front_ends.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"
#include "image/image_check.h"

namespace host {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitLimits = 1;
constexpr int kExitError = 2;

int play(const Options& o, const intro::IntroImage& image, std::ostream& out, std::ostream& err) {
    std::unique_ptr<FrontEnd> frontEnd = makeFrontEnd(o.headless ? "headless" : "window");
    if (!frontEnd) {
        err << "introplay: the window player is not built in; use --headless\n";
        return kExitError;
    }
    if (o.headless && o.keyAtNs.empty() && !o.untilNs) {
        err << "introplay: a headless run needs --key-at or --until to end\n";
        return kExitError;
    }
    const DosScreen screen = o.dosScreen ? loadDosScreen(*o.dosScreen) : defaultDosScreen();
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
        prepareIntroplayOutputs(o);
        // The file argument wins; then an image appended to this binary (a
        // standalone player); then the built-in image.
        const std::optional<intro::IntroImage> appended =
            o.image ? std::nullopt : findOwnAppendedImage();
        const intro::IntroImage image = o.image    ? loadImageFile(*o.image)
                                        : appended ? *appended
                                                   : intro::makeDefaultImage();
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
        err << e.what() << "\n";
    } catch (const intro::ImageFileError& e) {
        err << "introplay: " << e.what() << "\n";
    } catch (const OutputError& e) {
        err << "introplay: " << e.what() << "\n";
    }
    return kExitError;
}

}  // namespace host
