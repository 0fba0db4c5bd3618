// FNV-1a, 64 bits: a plain, fixed hash for telling pictures and sounds apart
// in tests and reference traces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_hash {

inline constexpr uint64_t kFnvStart = 1469598103934665603ull;

inline uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = kFnvStart) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace test_hash
