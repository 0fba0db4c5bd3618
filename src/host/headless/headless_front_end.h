// The headless front end: emulated time as fast as the host runs it, so the
// same image, keys and options give the same frames and samples everywhere.
#pragma once

#include <memory>

#include "host/run/front_end.h"

namespace host {

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd();

}  // namespace host
