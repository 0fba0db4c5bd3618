// Numbers as the authoring tools' messages write them.
#pragma once

#include <cstdint>
#include <string>

namespace intro::authoring {

// 12295 as "12,295".
inline std::string thousands(uint64_t n) {
    std::string digits = std::to_string(n);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace intro::authoring
