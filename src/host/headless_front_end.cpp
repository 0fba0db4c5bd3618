// The headless front end: emulated time as fast as the host runs it, so the
// same image, keys and options give the same frames and samples everywhere.
#include <memory>

#include "core/run_intro.h"
#include "host/front_end.h"
#include "host/headless_recorder.h"
#include "machine/player.h"
#include "pc/pc_model.h"

namespace host {

namespace {

class HeadlessFrontEnd : public FrontEnd {
public:
    RunResult run(const RunRequest& request) override {
        const Options& o = request.options;
        auto model = std::make_unique<pc::PcModel>();
        HeadlessRecorder recorder(*model, o, request.out);
        model->setObserver(&recorder);
        model->loadTextScreen(request.dosScreen.characters, request.dosScreen.cursorRow,
                              request.dosScreen.cursorColumn);
        for (const uint64_t t : o.keyAtNs) model->scheduleKey(t);
        if (o.untilNs) model->stopAt(*o.untilNs);

        // The player works on its image in place; the caller's stays as it is.
        auto image = std::make_unique<intro::IntroImage>(request.image);
        intro::Player player{*image, *model};
        RunResult result;
        try {
            intro::runIntro(player);
        } catch (const pc::ProcessEnded& end) {
            result.ended = true;
            result.returnCode = end.returnCode;
        } catch (const pc::RunStopped&) {
            result.ended = false;
        }
        result.endNs = result.ended || !o.untilNs ? model->now() : *o.untilNs;
        model->setObserver(nullptr);
        recorder.finish(result.endNs, result.ended, result.returnCode);

        const pc::Vga& vga = model->vga();
        result.textMode = vga.mode() == 0x03;
        if (result.textMode) {
            result.textScreen = textScreenUtf8(vga);
            result.topRow = textRowUtf8(vga, 0);
        }
        return result;
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

}  // namespace host
