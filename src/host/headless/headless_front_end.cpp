// The headless run is one slice: it goes to --until, or to its end.
#include "host/headless/headless_front_end.h"

#include <memory>

#include "host/outputs/run_outputs.h"
#include "host/headless/progress_line.h"

namespace host {

namespace {

// The session is declared first and so destroyed last, since the recorder keeps a reference to its
// model.
class HeadlessFrontEnd : public FrontEnd {
   public:
    RunResult run(const RunRequest& request) override {
        const Options& o = request.options;
        const std::unique_ptr<Session> session = startSession(request);
        RunOutputs recorder(session->model(), o, request.out);
        session->addObserver(recorder, recorder.wants());
        // The name's fit comes from the recording, so the recorder has to exist before the
        // progress line.
        const std::unique_ptr<ProgressLine> progress =
            progressOnTerminal(o, recorder.recordingFit());
        if (progress) session->addObserver(*progress);
        session->runUntil(o.untilNs.value_or(Session::kForever));
        const uint64_t endNs = session->now();
        recorder.finish(endNs, session->ended(), session->returnCode());
        // Follows the recorder's finish, so the time shown includes the tail; if that throws, no
        // "done" line is printed.
        if (progress) progress->finish(recorder.recordedNs());
        return resultOf(*session, endNs);
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

}  // namespace host
