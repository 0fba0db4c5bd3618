// Built when emscripten was not found: introbuild then carries no web player
// and `introbuild html` says so.
#include "host/web/page_writer.h"

namespace host::web {

std::string_view pageTemplate() { return {}; }

}  // namespace host::web
