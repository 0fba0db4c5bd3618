// Which rows of the display's picture changed since the last picture drawn:
// what lets the scalers draw again only the output rows made from them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/picture/picture_size.h"

namespace host {

class RowChanges {
   public:
    // For pictures of `frame` pixels; the next one counts as all new.
    void prepare(Size frame) {
        frame_ = frame;
        previous_.clear();  // nothing seen: the next picture is all new
        changed_.assign(static_cast<size_t>(std::max(frame.height, 0)), 1);
    }

    // Compares 0xRRGGBB `source` with the picture seen last, row by row
    // (every row counts as changed when `all`, or for the first picture
    // after prepare), and keeps it for the next.
    void see(const uint32_t* source, bool all) {
        const auto width = static_cast<size_t>(std::max(frame_.width, 0));
        const size_t count = width * changed_.size();
        all = all || previous_.size() != count;
        for (size_t r = 0; r < changed_.size(); ++r)
            changed_[r] = all || std::memcmp(source + r * width, previous_.data() + r * width,
                                             width * sizeof(uint32_t)) != 0;
        previous_.assign(source, source + count);
    }

    // Whether source row `r` changed in the picture seen last.
    bool operator[](size_t r) const { return changed_[r] != 0; }
    size_t rows() const { return changed_.size(); }

   private:
    Size frame_;
    std::vector<uint32_t> previous_;  // the picture seen last
    std::vector<uint8_t> changed_;    // per source row
};

}  // namespace host
