// The front ends by name: "headless" is always there; a program adds the
// others it is linked with ("window") before it runs a command line.
#pragma once

#include <memory>
#include <string_view>

#include "host/run/front_end.h"

namespace host {

using FrontEndMaker = std::unique_ptr<FrontEnd> (*)();
void addFrontEnd(std::string_view name, FrontEndMaker make);
// Null when no front end has that name.
std::unique_ptr<FrontEnd> makeFrontEnd(std::string_view name);

}  // namespace host
