/*
 * Decodes a media file with FFmpeg into plain pictures and samples, and provides the measures that
 * compare them with a reference. decodeMedia sends each packet to its stream's decoder, and
 * takePicture or takeSamples converts each frame that comes out and adds it to the one
 * DecodedMedia result. The decoders are flushed after the last packet, since they may still hold
 * frames. bestLag, psnr and toYuv420 keep no state and work on the decoded data alone.
 */
#include "host/record/decoded_media.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace record_test {

namespace {

// Closes the file on every return path; FFmpeg accepts a pointer that is still null here.
struct Input {
    AVFormatContext* format = nullptr;
    ~Input() { avformat_close_input(&format); }
};
struct Codec {
    AVCodecContext* context = nullptr;
    ~Codec() { avcodec_free_context(&context); }
    // Opens the decoder of the stream (context stays null when it cannot).
    void open(const AVStream& stream) {
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!codec) return;
        context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, stream.codecpar);
        // Gives the decoder the unit of the packet timestamps, which FFmpeg needs to correct times
        // when it skips samples.
        context->pkt_timebase = stream.time_base;
        // Freeing also sets context to null, the state decodeMedia tests before using a decoder.
        if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    }
};

void takePicture(const AVFrame& frame, AVRational timeBase, DecodedMedia& out,
                 const std::function<void(const DecodedPicture&)>& onPicture) {
    DecodedPicture p;
    p.width = frame.width;
    p.height = frame.height;
    // FFmpeg's estimate also covers frames whose own timestamp is missing. Times are counts of the
    // stream's time base: 1500 at 1/1000 is 1.5 s.
    const int64_t pts = frame.best_effort_timestamp;
    p.seconds = static_cast<double>(pts) * av_q2d(timeBase);
    p.lasts = static_cast<double>(frame.pkt_duration) * av_q2d(timeBase);
    out.lastEnd = p.seconds + p.lasts;
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    // Width and height stay the same, so this converts the format only. BGR0 bytes in memory read
    // as 0x00RRGGBB on a little-endian machine.
    SwsContext* sws = sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
        frame.height, AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
        nullptr, nullptr);
    // Without this, swscale would assume BT.601 coefficients. The 0 and 1 mark video range in and
    // full range out; 1 << 16 is a factor of 1.0 for contrast and saturation.
    if (frame.format == AV_PIX_FMT_YUV420P) {
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(p.pixels.data())};
    const int pitch[1] = {p.width * 4};
    sws_scale(sws, frame.data, frame.linesize, 0, frame.height, target, pitch);
    sws_freeContext(sws);
    // Clears the padding byte so that pixels compare equal to plain 0xRRGGBB values.
    for (auto& px : p.pixels) px &= 0xFFFFFF;
    if (frame.format == AV_PIX_FMT_YUV420P) {
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma planes have half the size, rounded up: a width of 5 gives 3. Rows are copied
            // one by one because linesize may include padding after the w bytes.
            const int w = plane ? (frame.width + 1) / 2 : frame.width;
            const int h = plane ? (frame.height + 1) / 2 : frame.height;
            for (int y = 0; y < h; ++y) {
                const uint8_t* row =
                    frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane];
                p.yuv.insert(p.yuv.end(), row, row + w);
            }
        }
    }
    ++out.pictures;
    if (onPicture) onPicture(p);
}

// Takes one value per sample from the first plane, so interleaved sound must be mono.
void takeSamples(const AVFrame& frame, DecodedMedia& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    for (int i = 0; i < frame.nb_samples; ++i) {
        int16_t s = 0;
        switch (format) {
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P:
                s = reinterpret_cast<const int16_t*>(frame.data[0])[i];
                break;
            case AV_SAMPLE_FMT_S32:
            case AV_SAMPLE_FMT_S32P:
                // Keeps the upper 16 bits: 0x12345678 becomes 0x1234.
                s = static_cast<int16_t>(reinterpret_cast<const int32_t*>(frame.data[0])[i] >> 16);
                break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP: {
                const float f = reinterpret_cast<const float*>(frame.data[0])[i] * 32768.0f;
                // Full scale 1.0 becomes 32768, one more than int16_t holds, so it is clamped
                // before the conversion.
                s = static_cast<int16_t>(std::lround(std::clamp(f, -32768.0f, 32767.0f)));
                break;
            }
            default:
                ADD_FAILURE() << "sample format " << av_get_sample_fmt_name(format);
                return;
        }
        out.samples.push_back(s);
    }
}

}  // namespace

DecodedMedia decodeMedia(const std::filesystem::path& file,
                         const std::function<void(const DecodedPicture&)>& onPicture) {
    DecodedMedia out;
    Input input;
    if (avformat_open_input(&input.format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input.format, nullptr) < 0) {
        ADD_FAILURE() << file << ": cannot be opened";
        return out;
    }
    // The container counts in microseconds: 1,500,000 is 1.5 s. Zero marks an unknown length,
    // replaced at the end by the end of the last picture.
    out.duration =
        input.format->duration > 0 ? static_cast<double>(input.format->duration) / AV_TIME_BASE : 0;
    // A negative index means there is no such stream; it then matches no packet and its decoder
    // stays unopened.
    const int video = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Codec videoCodec, audioCodec;
    if (video >= 0) {
        const AVStream& s = *input.format->streams[video];
        videoCodec.open(s);
        out.videoCodec = avcodec_get_name(s.codecpar->codec_id);
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s.codecpar->format));
        out.pixelFormat = name ? name : "";
        out.sarNum = s.sample_aspect_ratio.num ? s.sample_aspect_ratio.num
                                               : s.codecpar->sample_aspect_ratio.num;
        out.sarDen = s.sample_aspect_ratio.num ? s.sample_aspect_ratio.den
                                               : s.codecpar->sample_aspect_ratio.den;
    }
    if (audio >= 0) {
        audioCodec.open(*input.format->streams[audio]);
        out.audioCodec = avcodec_get_name(input.format->streams[audio]->codecpar->codec_id);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no frame or several, so this reads until the decoder wants more input
    // or has ended.
    const auto drain = [&](Codec& c, int index) {
        while (avcodec_receive_frame(c.context, frame) == 0) {
            if (index == video)
                takePicture(*frame, input.format->streams[video]->time_base, out, onPicture);
            else
                takeSamples(*frame, out);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input.format, packet) >= 0) {
        Codec* c = packet->stream_index == video   ? &videoCodec
                   : packet->stream_index == audio ? &audioCodec
                                                   : nullptr;
        if (c && c->context && avcodec_send_packet(c->context, packet) == 0)
            drain(*c, packet->stream_index);
        av_packet_unref(packet);
    }
    for (auto [c, index] : {std::pair{&videoCodec, video}, std::pair{&audioCodec, audio}}) {
        if (!c->context) continue;
        // A null packet starts the flush. Without it, pictures held back for reordering would be
        // missing from the count and the callback.
        avcodec_send_packet(c->context, nullptr);
        drain(*c, index);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (out.duration == 0) out.duration = out.lastEnd;
    return out;
}

// A positive result means the recording runs early: if it holds the reference from sample first +
// 5 on, the lag is 5. Samples that fall outside the reference add nothing.
long bestLag(const std::vector<int16_t>& recorded, const std::vector<int16_t>& reference,
             uint64_t first, long range) {
    long best = 0;
    double bestScore = -1e300;
    for (long lag = -range; lag <= range; ++lag) {
        double score = 0;
        for (size_t i = 0; i < recorded.size(); ++i) {
            const long j = static_cast<long>(first + i) + lag;
            if (j >= 0 && j < static_cast<long>(reference.size()))
                score += double(recorded[i]) * reference[static_cast<size_t>(j)];
        }
        // Only a strictly higher score replaces the best, so ties keep the lowest lag; an empty or
        // silent recording gives -range.
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Zero for unequal sizes or no data makes a minimum-quality check fail instead of comparing
    // part of the data.
    if (a.size() != b.size() || a.empty()) return 0;
    double squared = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(a.size());
    // Equal data would divide by zero. A difference of 1 in every sample gives 10 * log10(65025),
    // about 48.1 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Expects width * height pixels in rgb. The planes are laid out as in DecodedPicture::yuv, so psnr
// can compare the two byte by byte.
std::vector<uint8_t> toYuv420(const std::vector<uint32_t>& rgb, int width, int height) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::vector<uint8_t> out(static_cast<size_t>(width * height + 2 * cw * ch));
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // The ranges are the reverse of those in takePicture: full range in, video range out.
    sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(rgb.data())};
    const int sourcePitch[1] = {width * 4};
    uint8_t* target[3] = {out.data(), out.data() + width * height,
                          out.data() + width * height + cw * ch};
    const int pitch[3] = {width, cw, cw};
    sws_scale(sws, source, sourcePitch, 0, height, target, pitch);
    sws_freeContext(sws);
    return out;
}

}  // namespace record_test
