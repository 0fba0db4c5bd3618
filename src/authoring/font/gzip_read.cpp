/*
 * Unpacks gzip data through zlib in 16 KiB chunks, measuring the total before each chunk is kept,
 * so the result never grows past the limit.
 */
#include "authoring/font/gzip_read.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "authoring/common/input_error.h"

namespace intro::authoring {

std::vector<uint8_t> gunzip(std::span<const uint8_t> data, size_t limit, const char* what) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only, not a zlib or raw
    // stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        throw InputError("", "out of memory unpacking gzip data");
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        // When the input runs out before the stream's end, a call that can make no progress
        // returns Z_BUF_ERROR, which is how truncated data leaves the loop.
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            const std::string reason = status == Z_BUF_ERROR
                                           ? "the gzip data ends early (truncated)"
                                       : z.msg ? std::string("damaged gzip data (") + z.msg + ")"
                                               : "damaged gzip data";
            inflateEnd(&z);
            throw InputError("", reason);
        }
        const size_t got = sizeof chunk - z.avail_out;
        // Data that unpacks to exactly the limit is accepted.
        if (out.size() + got > limit) {
            inflateEnd(&z);
            throw InputError("", "the gzip data unpacks to more than " +
                                     std::to_string(limit / 1024) + " KiB, more than " + what +
                                     " holds");
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    inflateEnd(&z);
    return out;
}

}  // namespace intro::authoring
