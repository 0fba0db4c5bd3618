// gzip data made by the tests, with zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace test_gzip {

inline std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, so one Z_FINISH call can complete the stream.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace test_gzip
