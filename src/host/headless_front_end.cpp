// The headless front end: emulated time as fast as the host runs it, so the
// same image, keys and options give the same frames and samples everywhere.
#include <memory>

#include "host/front_end.h"
#include "host/headless_recorder.h"
#include "host/intro_run.h"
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
        prepareRun(*model, request);
        RunResult result;
        playIntro(*model, request, result);
        result.endNs = result.ended || !o.untilNs ? model->now() : *o.untilNs;
        model->setObserver(nullptr);
        recorder.finish(result.endNs, result.ended, result.returnCode);
        describeEnd(model->vga(), result);
        return result;
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

}  // namespace host
