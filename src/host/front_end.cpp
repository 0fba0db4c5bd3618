/*
 * Holds what front ends share: making a Session with its keys scheduled, summing up its end, and
 * finding a front end by name.
 */
#include "host/front_end.h"

#include <map>
#include <string>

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
    // Only text mode has characters to report; in other modes both strings stay empty.
    if (result.textMode) {
        result.textScreen = textScreenUtf8(vga);
        result.topRow = textRowUtf8(vga, 0);
    }
    return result;
}

namespace {

std::map<std::string, FrontEndMaker, std::less<>>& registry() {
    // Built on first use, so a front end can be added even during static initialisation. The
    // transparent comparison lets find() take a string_view.
    static std::map<std::string, FrontEndMaker, std::less<>> makers{
        {"headless", makeHeadlessFrontEnd}};
    return makers;
}

}  // namespace

void addFrontEnd(std::string_view name, FrontEndMaker make) {
    // A name already present is replaced.
    registry()[std::string(name)] = make;
}

std::unique_ptr<FrontEnd> makeFrontEnd(std::string_view name) {
    const auto& makers = registry();
    const auto it = makers.find(name);
    return it == makers.end() ? nullptr : it->second();
}

}  // namespace host
