// FNV-1a, 64 bits: a plain, fixed hash for telling pictures and sounds apart
// in tests and reference traces. The word form takes a whole value a step
// (a pixel, a sample) rather than a byte: four times fewer steps for a
// picture, and as good at telling two apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_hash {

inline constexpr uint64_t kFnvStart = 1469598103934665603ull;
inline constexpr uint64_t kFnvPrime = 1099511628211ull;

inline uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = kFnvStart) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

template <typename Word>
uint64_t fnv1a64Words(const Word* words, size_t count, uint64_t hash = kFnvStart) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ static_cast<uint64_t>(words[i])) * kFnvPrime;
    return hash;
}

}  // namespace test_hash
