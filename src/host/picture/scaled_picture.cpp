/*
 * Scales one whole frame with a scaler made for that call, and reads a size from text; the two
 * functions do not depend on each other.
 */
#include "host/picture/scaled_picture.h"

#include <charconv>
#include <cstdint>

#include "host/picture/sharp_scaler.h"

namespace host {

pc::Frame scaledPicture(const pc::Frame& frame, Size size) {
    pc::Frame out;
    out.width = size.width;
    out.height = size.height;
    out.textMode = frame.textMode;
    out.pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
    // Pixels that do not match the frame's sides are never read: the caller gets a black picture
    // of the size asked for.
    if (frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) ||
        frame.pixels.empty())
        return out;
    SharpScaler scaler;
    scaler.prepare({frame.width, frame.height}, size);
    scaler.draw(frame.pixels.data(), reinterpret_cast<uint8_t*>(out.pixels.data()),
                size.width * static_cast<int>(sizeof(uint32_t)), true);
    return out;
}

std::optional<Size> parseSizeText(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto side = [](std::string_view t) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        // Parsing stops at the first character that is no digit, so the end must be reached:
        // "1x2x3" splits at its first x and "2x3" is refused.
        if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
        return value;
    };
    const auto width = side(text.substr(0, x)), height = side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return Size{*width, *height};
}

}  // namespace host
