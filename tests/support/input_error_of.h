// The message of the InputError a call throws, for tests of the authoring
// readers; "(no error)" when it throws none.
#pragma once

#include <string>

#include "authoring/common/input_error.h"

namespace intro::authoring {

inline std::string errorOf(auto&& f) {
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace intro::authoring
