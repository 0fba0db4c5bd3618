/*
 * Keeps a table from name to maker function, which addFrontEnd fills or overwrites and
 * makeFrontEnd searches to build a front end.
 */
#include "host/cli/front_ends.h"

#include <map>
#include <string>

#include "host/headless/headless_front_end.h"

namespace host {

namespace {

std::map<std::string, FrontEndMaker, std::less<>>& registry() {
    // Built on the first call, so it is ready whichever function comes first.
    static std::map<std::string, FrontEndMaker, std::less<>> makers{
        {"headless", makeHeadlessFrontEnd}};
    return makers;
}

}  // namespace

void addFrontEnd(std::string_view name, FrontEndMaker make) {
    registry()[std::string(name)] = make;
}

std::unique_ptr<FrontEnd> makeFrontEnd(std::string_view name) {
    const auto& makers = registry();
    const auto it = makers.find(name);
    return it == makers.end() ? nullptr : it->second();
}

}  // namespace host
