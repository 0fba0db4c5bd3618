// The tests run introplay's front ends in this process: they record as
// introplay does.
#include "host/outputs/run_recording.h"
#include "host/record/session_recording.h"

namespace {

const bool installed = [] {
    host::installRecorder(host::record::recordRun);
    return true;
}();

}  // namespace
