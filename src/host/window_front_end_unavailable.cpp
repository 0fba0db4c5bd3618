// Builds without the window player: the command line says so.
#include "host/front_end.h"

namespace host {

std::unique_ptr<FrontEnd> makeWindowFrontEnd() { return nullptr; }

}  // namespace host
