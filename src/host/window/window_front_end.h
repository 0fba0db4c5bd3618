// The window front end: the intro in an SDL window with the speaker's sound,
// on the same timeline as the headless recorder, paced against the wall clock.
#pragma once

#include <memory>

#include "host/run/front_end.h"

namespace host::window {

std::unique_ptr<FrontEnd> makeWindowFrontEnd();

}  // namespace host::window
