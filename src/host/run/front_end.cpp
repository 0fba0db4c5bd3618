/*
 * Both ends of a front end's run: a request becomes a Session with its keys scheduled before
 * anything runs, and the Session's state at the end becomes a RunResult.
 */
#include "host/run/front_end.h"


namespace host {

std::unique_ptr<Session> startSession(const RunRequest& request) {
    auto session = std::make_unique<Session>(request.image, request.dosScreen);
    for (const uint64_t t : request.options.keyAtNs) session->scheduleKey(t);
    return session;
}

RunResult resultOf(const Session& session, uint64_t endNs) {
    RunResult result;
    result.ended = session.ended();
    result.returnCode = session.returnCode();
    result.endNs = endNs;
    const pc::Vga& vga = session.model().vga();
    result.textMode = vga.mode() == 0x03;
    // Outside mode 03h both strings stay empty.
    if (result.textMode) {
        result.textScreen = textScreenUtf8(vga);
        result.topRow = textRowUtf8(vga, 0);
    }
    return result;
}

}  // namespace host
