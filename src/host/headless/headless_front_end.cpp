// The headless front end: emulated time as fast as the host runs it, so the
// same image, keys and options give the same frames and samples everywhere.
// One slice: the run goes to --until, or to its end.
#include <memory>

#include "host/front_end.h"
#include "host/headless/headless_recorder.h"
#include "host/record/progress_line.h"

namespace host {

namespace {

class HeadlessFrontEnd : public FrontEnd {
   public:
    RunResult run(const RunRequest& request) override {
        const Options& o = request.options;
        const std::unique_ptr<Session> session = startSession(request);
        HeadlessRecorder recorder(session->model(), o, request.out);
        session->addObserver(recorder, recorder.wants());
        const std::unique_ptr<record::ProgressLine> progress = record::progressOnTerminal(o);
        if (progress) session->addObserver(*progress);
        session->runUntil(o.untilNs.value_or(Session::kForever));
        const uint64_t endNs = session->now();
        recorder.finish(endNs, session->ended(), session->returnCode());
        if (progress) progress->finish(recorder.recordedNs());
        return resultOf(*session, endNs);
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

}  // namespace host
