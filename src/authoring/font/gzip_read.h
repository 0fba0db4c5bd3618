// gzip data unpacked in memory, within a bound on what it unpacks to, so
// that a small file cannot unpack to fill the machine's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace intro::authoring {

inline bool isGzip(std::span<const uint8_t> data) {
    return data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// Throws InputError for damaged data and for data that unpacks to more than
// `limit` bytes (both limits named in the message as `what`, "a console font").
std::vector<uint8_t> gunzip(std::span<const uint8_t> data, size_t limit, const char* what);

}  // namespace intro::authoring
