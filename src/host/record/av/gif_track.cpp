#include "host/record/av/gif_track.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace host::record {

namespace {

constexpr size_t kHeaderBytes = 13;  // signature and screen descriptor, no global table
constexpr size_t kControlBytes = 8;  // the graphic control extension before the image

// The entry nearest black, for a table with no room for black itself.
uint8_t darkest(const std::array<uint32_t, 256>& palette) {
    const auto level = [](uint32_t c) { return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF); };
    return static_cast<uint8_t>(
        std::min_element(palette.begin(), palette.end(),
                         [&](uint32_t a, uint32_t b) { return level(a) < level(b); }) -
        palette.begin());
}

}  // namespace

GifTrack::GifTrack(MediaFile& file, const RecordFormat& format, Size size, PictureArea area)
    : file_(file), size_(size), area_(area), packet_(allocPacket(file.name())) {
    const AVCodecDescriptor* codec =
        av().avcodec_descriptor_get_by_name(std::string(format.videoCodec).c_str());
    if (!codec) cannotWrite(file.name(), "this FFmpeg has no " + std::string(format.videoCodec));
    stream_ = av().avformat_new_stream(&file.context(), nullptr);
    if (!stream_) cannotWrite(file.name(), "out of memory");
    AVCodecParameters& p = *stream_->codecpar;
    p.codec_type = AVMEDIA_TYPE_VIDEO;
    p.codec_id = codec->id;
    p.width = size.width;
    p.height = size.height;
    p.format = av().av_get_pix_fmt(std::string(format.pixels).c_str());
    stream_->time_base = {1, format.delayUnits};
}

bool GifTrack::show(const IndexedPicture& picture, uint64_t instant) {
    const Size source{picture.width, picture.height};
    const auto sw = static_cast<size_t>(source.width);
    if (source != source_) {
        columns_ = nearestTaps(picture.width, area_.size.width);
        rows_ = nearestTaps(picture.height, area_.size.height);
        source_ = source;
        // Nothing of this screen is shown yet: every pixel differs.
        shown_.assign(sw * static_cast<size_t>(source.height), 0xFF000000);
        // The source pixels that show at all (scaled down, some do not).
        shownRow_.assign(static_cast<size_t>(source.height), 0);
        shownColumn_.assign(sw, 0);
        for (const int r : rows_) shownRow_[static_cast<size_t>(r)] = 1;
        for (const int c : columns_) shownColumn_[static_cast<size_t>(c)] = 1;
    }
    // Where the picture differs from what the GIF shows, in its own pixels.
    int r0 = source.height, r1 = -1, c0 = source.width, c1 = -1;
    for (int r = 0; r < source.height; ++r) {
        const uint8_t* line = picture.pixels.data() + static_cast<size_t>(r) * sw;
        uint32_t* shown = shown_.data() + static_cast<size_t>(r) * sw;
        int x = 0;
        while (x < source.width && picture.palette[line[x]] == shown[x]) ++x;
        if (x == source.width) continue;
        int last = source.width - 1;
        while (picture.palette[line[last]] == shown[last]) --last;
        r0 = std::min(r0, r);
        r1 = r;
        c0 = std::min(c0, x);
        c1 = std::max(c1, last);
    }
    if (r1 < 0) return false;
    // The frame's box: the output pixels drawn from those (the taps rise
    // with the output pixel; a source pixel scaling down leaves out shows
    // nowhere).
    const Box box{
        static_cast<int>(std::lower_bound(columns_.begin(), columns_.end(), c0) - columns_.begin()),
        static_cast<int>(std::lower_bound(rows_.begin(), rows_.end(), r0) - rows_.begin()),
        static_cast<int>(std::upper_bound(columns_.begin(), columns_.end(), c1) - columns_.begin()),
        static_cast<int>(std::upper_bound(rows_.begin(), rows_.end(), r1) - rows_.begin())};
    const bool visible = box.x1 > box.x0 && box.y1 > box.y0;
    if (visible) encodeBox(picture, box, instant);
    for (int r = r0; r <= r1; ++r) {
        const size_t from = static_cast<size_t>(r) * sw;
        for (size_t x = 0; x < sw; ++x)
            shown_[from + x] = picture.palette[picture.pixels[from + x]];
    }
    if (!visible) return false;
    lastInstant_ = instant;
    any_ = true;
    return true;
}

void GifTrack::encodeBox(const IndexedPicture& picture, const Box& box, uint64_t instant) {
    const int boxWidth = box.x1 - box.x0, boxHeight = box.y1 - box.y0;
    const auto sw = static_cast<size_t>(picture.width);
    // The source pixels the box is drawn from: rows r0 to r1, columns c0 to c1.
    const int r0 = rows_[static_cast<size_t>(box.y0)], r1 = rows_[static_cast<size_t>(box.y1 - 1)];
    const int c0 = columns_[static_cast<size_t>(box.x0)],
              c1 = columns_[static_cast<size_t>(box.x1 - 1)];
    const auto pixel = [&](int r, int c) {
        return static_cast<size_t>(r) * sw + static_cast<size_t>(c);
    };

    // The colours of the pixels that change and show, in a table of their
    // own (a small table codes in fewer bits); entries of one colour share one.
    std::array<int, 256> map;
    map.fill(-1);
    std::array<uint32_t, 256> palette{};
    int colours = 0;
    size_t unchanged = 0;
    for (int r = r0; r <= r1; ++r) {
        if (!shownRow_[static_cast<size_t>(r)]) continue;
        for (int c = c0; c <= c1; ++c) {
            if (!shownColumn_[static_cast<size_t>(c)]) continue;
            const uint8_t index = picture.pixels[pixel(r, c)];
            const uint32_t colour = picture.palette[index];
            if (colour == shown_[pixel(r, c)]) {
                ++unchanged;
                continue;
            }
            int& m = map[index];
            if (m >= 0) continue;
            m = static_cast<int>(std::find(palette.begin(), palette.begin() + colours, colour) -
                                 palette.begin());
            if (m == colours) palette[static_cast<size_t>(colours++)] = colour;
        }
    }
    // The pixels that stay as they are shown are transparent, when the table
    // has room for that entry: the frame stores only what changed, and the
    // runs of unchanged pixels code in next to nothing. Its colour is one
    // the table does not hold, to be found again in the encoder's table.
    const bool transparent = unchanged > 0 && colours < 256;
    uint32_t clear = 0;
    while (transparent && std::find(palette.begin(), palette.begin() + colours, clear) !=
                              palette.begin() + colours)
        ++clear;
    const auto clearIndex = static_cast<uint8_t>(colours);
    if (transparent) palette[static_cast<size_t>(colours)] = clear;
    int entries = colours + (transparent ? 1 : 0);

    // The first frame of a picture on bars is the whole screen, the bars
    // black in it (the first has nothing to be transparent over); every
    // other frame is its box, where it lies on the screen.
    const bool bars = !any_ && area_.size != size_;
    int x0 = area_.x + box.x0, y0 = area_.y + box.y0, w = boxWidth, h = boxHeight;
    uint8_t black = 0;
    if (bars) {
        x0 = y0 = 0;
        w = size_.width;
        h = size_.height;
        const auto found = static_cast<int>(
            std::find(palette.begin(), palette.begin() + colours, 0u) - palette.begin());
        if (found < colours) {
            black = static_cast<uint8_t>(found);
        } else if (colours < 256) {
            black = static_cast<uint8_t>(colours);
            palette[static_cast<size_t>(colours++)] = 0;
            entries = colours;
        } else {
            black = darkest(palette);
        }
    }
    const int ox = area_.x + box.x0 - x0, oy = area_.y + box.y0 - y0;  // the box in the frame

    // Each source row in the frame's terms, then widened into the rows it shows on.
    FramePtr frame = allocVideoFrame(AV_PIX_FMT_PAL8, w, h, file_.name());
    if (bars) {
        for (int y = 0; y < h; ++y)
            std::memset(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], black,
                        static_cast<size_t>(w));
    }
    std::vector<uint8_t> coded(static_cast<size_t>(c1 - c0 + 1));
    int codedRow = -1;
    for (int y = 0; y < boxHeight; ++y) {
        uint8_t* out =
            frame->data[0] + static_cast<ptrdiff_t>(oy + y) * frame->linesize[0] + ox;
        const int r = rows_[static_cast<size_t>(box.y0 + y)];
        if (r == codedRow) {
            std::memcpy(out, out - frame->linesize[0], static_cast<size_t>(boxWidth));
            continue;
        }
        codedRow = r;
        for (int c = c0; c <= c1; ++c) {
            const uint8_t index = picture.pixels[pixel(r, c)];
            const uint32_t colour = picture.palette[index];
            uint8_t& code = coded[static_cast<size_t>(c - c0)];
            if (transparent && colour == shown_[pixel(r, c)]) {
                code = clearIndex;
            } else if (map[index] >= 0) {
                code = static_cast<uint8_t>(map[index]);
            } else {
                // Shown already, where there is no room for transparency.
                code = static_cast<uint8_t>(
                    std::find(palette.begin(), palette.begin() + colours, colour) -
                    palette.begin());
            }
        }
        for (int x = 0; x < boxWidth; ++x)
            out[x] = coded[static_cast<size_t>(columns_[static_cast<size_t>(box.x0 + x)] - c0)];
    }
    auto* framePalette = reinterpret_cast<uint32_t*>(frame->data[1]);
    // Unused entries repeat a used colour, so the encoder's table (the
    // palette with its repeats merged) holds the box's colours alone.
    for (int i = 0; i < 256; ++i)
        framePalette[i] = 0xFF000000 | palette[static_cast<size_t>(i < entries ? i : 0)];

    CodecContextPtr encoder = openEncoder(
        "gif", file_.name(),
        [&](AVCodecContext& c) {
            c.width = w;
            c.height = h;
            c.pix_fmt = AV_PIX_FMT_PAL8;
            c.time_base = {1, 100};
        },
        "global_palette=0:gifflags=0");
    check(av().avcodec_send_frame(encoder.get(), frame.get()), file_.name(), "encoding");
    check(av().avcodec_receive_packet(encoder.get(), packet_.get()), file_.name(), "encoding");

    // The encoder writes a whole file of one frame: its header, the graphic
    // control extension and the image at (0, 0) with its colour table. The
    // first frame keeps the header (the muxer takes the screen from it);
    // every frame's image goes where its box is.
    uint8_t* data = packet_->data;
    const size_t image = kHeaderBytes + kControlBytes;
    const auto size = static_cast<size_t>(packet_->size);
    if (size < image + 10 || data[kHeaderBytes] != 0x21 || data[kHeaderBytes + 1] != 0xF9 ||
        data[image] != 0x2C || !(data[image + 9] & 0x80))
        cannotWrite(file_.name(), "unexpected GIF encoder output");
    data[image + 1] = static_cast<uint8_t>(x0);
    data[image + 2] = static_cast<uint8_t>(x0 >> 8);
    data[image + 3] = static_cast<uint8_t>(y0);
    data[image + 4] = static_cast<uint8_t>(y0 >> 8);
    if (transparent) {
        // The transparent entry, in the table as the encoder wrote it.
        const size_t table = image + 10, count = size_t{2} << (data[image + 9] & 7);
        size_t index = 0;
        while (index < count && table + 3 * index + 2 < size &&
               (uint32_t{data[table + 3 * index]} << 16 |
                uint32_t{data[table + 3 * index + 1]} << 8 | data[table + 3 * index + 2]) != clear)
            ++index;
        if (index == count || table + 3 * index + 2 >= size)
            cannotWrite(file_.name(), "unexpected GIF encoder output");
        // Leave the frame in place (disposal 1) with that entry transparent.
        data[kHeaderBytes + 3] = 0x04 | 0x01;
        data[kHeaderBytes + 6] = static_cast<uint8_t>(index);
    }
    if (!any_) {
        // The logical screen is the whole picture.
        data[6] = static_cast<uint8_t>(size_.width);
        data[7] = static_cast<uint8_t>(size_.width >> 8);
        data[8] = static_cast<uint8_t>(size_.height);
        data[9] = static_cast<uint8_t>(size_.height >> 8);
    } else {
        packet_->data += kHeaderBytes;
        packet_->size -= static_cast<int>(kHeaderBytes);
    }
    packet_->pts = packet_->dts = static_cast<int64_t>(instant);
    packet_->flags |= AV_PKT_FLAG_KEY;
    file_.write(*packet_, *stream_, {1, 100});
    av().av_packet_unref(packet_.get());
}

void GifTrack::finish(uint64_t endInstant) {
    if (!any_) cannotWrite(file_.name(), "no picture was recorded");
    const uint64_t delay = endInstant > lastInstant_ ? endInstant - lastInstant_ : 1;
    av().av_opt_set_int(file_.context().priv_data, "final_delay",
                        static_cast<int64_t>(std::min<uint64_t>(delay, 65535)), 0);
}

}  // namespace host::record
