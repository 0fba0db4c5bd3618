/*
 * Stores one picture as a PNG in a stream of its own. The constructor only declares the stream;
 * write later scales the picture to the area, copies it onto a black frame of the full size,
 * encodes that with a PNG encoder opened for this one frame, and passes the packet to the media
 * file.
 */
#include "host/record/av/cover_picture.h"

#include <vector>

namespace host::record {

CoverPicture::CoverPicture(MediaFile& file, Size size, PictureArea area)
    : file_(file), size_(size), area_(area) {
    stream_ = av().avformat_new_stream(&file.context(), nullptr);
    if (!stream_) cannotWrite(file.name(), "out of memory");
    AVCodecParameters& p = *stream_->codecpar;
    // Filled in by hand, since no encoder exists until write opens one.
    p.codec_type = AVMEDIA_TYPE_VIDEO;
    p.codec_id = AV_CODEC_ID_PNG;
    p.width = size.width;
    p.height = size.height;
    p.sample_aspect_ratio = {1, 1};
    stream_->disposition = AV_DISPOSITION_ATTACHED_PIC;
    stream_->time_base = {1, 90000};
}

void CoverPicture::write(const pc::Frame& picture) {
    // An empty picture leaves written_ false, so a later one can still become the cover.
    if (written_ || picture.width <= 0) return;
    // Set before the work, so an attempt that throws is not repeated.
    written_ = true;
    SharpScaler scaler;
    scaler.prepare({picture.width, picture.height}, area_.size);
    std::vector<uint32_t> scaled(static_cast<size_t>(area_.size.width) *
                                 static_cast<size_t>(area_.size.height));
    scaler.draw(picture.pixels.data(), reinterpret_cast<uint8_t*>(scaled.data()),
                area_.size.width * 4, true);

    FramePtr frame = allocVideoFrame(AV_PIX_FMT_RGB24, size_.width, size_.height, file_.name());
    for (int y = 0; y < size_.height; ++y) {
        uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < size_.width; ++x, out += 3) {
            // Position within the area: with area_.x at 240, column 240 reads scaled column 0, and
            // column 239 gives -1 and stays black.
            const int ax = x - area_.x, ay = y - area_.y;
            const bool inside = ax >= 0 && ay >= 0 && ax < area_.size.width && ay < area_.size.height;
            const uint32_t rgb =
                inside ? scaled[static_cast<size_t>(ay) * static_cast<size_t>(area_.size.width) +
                                static_cast<size_t>(ax)]
                       : 0;
            // Red first, as RGB24 wants: 0x123456 becomes the bytes 0x12, 0x34, 0x56.
            out[0] = static_cast<uint8_t>(rgb >> 16);
            out[1] = static_cast<uint8_t>(rgb >> 8);
            out[2] = static_cast<uint8_t>(rgb);
        }
    }
    CodecContextPtr encoder = openEncoder(
        "png", file_.name(),
        [&](AVCodecContext& c) {
            c.width = size_.width;
            c.height = size_.height;
            c.pix_fmt = AV_PIX_FMT_RGB24;
            c.time_base = {1, 90000};
        },
        "");
    PacketPtr packet = allocPacket(file_.name());
    check(av().avcodec_send_frame(encoder.get(), frame.get()), file_.name(), "the cover picture");
    // The packet must come straight after the one frame: check throws on EAGAIN as well.
    check(av().avcodec_receive_packet(encoder.get(), packet.get()), file_.name(), "the cover picture");
    packet->pts = packet->dts = 0;
    packet->flags |= AV_PKT_FLAG_KEY;
    file_.write(*packet, *stream_, {1, 90000});
}

}  // namespace host::record
