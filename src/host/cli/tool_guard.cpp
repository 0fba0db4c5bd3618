/*
 * Maps the way a command ends to an exit status: its own return value passes through unchanged,
 * and an exception is reported according to its kind.
 */
#include "host/cli/tool_guard.h"

#include <exception>
#include <new>

namespace host {

int runGuarded(std::string_view tool, std::ostream& err, const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        // Has to be caught ahead of std::exception, its base class.
        err << tool << ": out of memory\n";
    } catch (const std::exception& e) {
        err << tool << ": " << e.what() << "\n";
    } catch (...) {
        err << tool << ": an unexpected error\n";
    }
    err.flush();
    return kExitFailure;
}

}  // namespace host
