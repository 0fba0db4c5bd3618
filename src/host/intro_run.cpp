/*
 * Prepares a model, plays the intro on it and describes the text screen left behind. prepareRun
 * has to come before playIntro, which needs the keys and the stop time already set; describeEnd
 * reads the display afterwards.
 */
#include "host/intro_run.h"

#include <memory>

#include "core/run_intro.h"
#include "machine/player.h"

namespace host {

void prepareRun(pc::PcModel& model, const RunRequest& request) {
    model.loadTextScreen(request.dosScreen.characters, request.dosScreen.cursorRow,
                         request.dosScreen.cursorColumn);
    for (const uint64_t t : request.options.keyAtNs) model.scheduleKey(t);
    if (request.options.untilNs) model.stopAt(*request.options.untilNs);
}

void playIntro(pc::PcModel& model, const RunRequest& request, RunResult& result) {
    auto image = std::make_unique<intro::IntroImage>(request.image);
    intro::Player player{*image, model};
    // Both expected endings arrive as exceptions. A plain return from runIntro leaves result as
    // the caller passed it in.
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded& end) {
        result.ended = true;
        result.returnCode = end.returnCode;
    } catch (const pc::RunStopped&) {
        result.ended = false;
    }
}

void describeEnd(const pc::Vga& vga, RunResult& result) {
    result.textMode = vga.mode() == 0x03;
    // In other modes textScreen and topRow keep their earlier values.
    if (result.textMode) {
        result.textScreen = textScreenUtf8(vga);
        result.topRow = textRowUtf8(vga, 0);
    }
}

}  // namespace host
