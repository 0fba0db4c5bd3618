// What every front end does around one run of the intro on the PC model.
#pragma once

#include "host/front_end.h"
#include "pc/pc_model.h"

namespace host {

// The model as the request asks: the DOS screen at start, the keys, the stop.
void prepareRun(pc::PcModel& model, const RunRequest& request);

// Plays a copy of the request's image (the player works on it in place) until
// the intro ends the process or the stop time comes; sets result.ended and
// result.returnCode. Anything else a front end's observer throws passes through.
void playIntro(pc::PcModel& model, const RunRequest& request, RunResult& result);

// The text screen the run ends on, for the text-screen file and the banner.
void describeEnd(const pc::Vga& vga, RunResult& result);

}  // namespace host
