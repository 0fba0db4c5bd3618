/*
 * Turns FFmpeg's negative codes and null returns into OutputError and hands what FFmpeg allocates
 * to owning pointers. Both kinds of failure end in cannotWrite, the codes with FFmpeg's own text
 * added. Each context, frame and packet gets its owner as soon as it is allocated, so a throw in a
 * later step still frees it.
 */
#include "host/record/av/av_support.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "host/files/atomic_output.h"

namespace host::record {

void cannotWrite(const std::string& file, const std::string& reason) {
    throw OutputError(file + ": cannot be written (" + reason + ")");
}

std::string avErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(error, text, sizeof text);
    return text;
}

int check(int result, const std::string& file, const char* what) {
    if (result < 0) cannotWrite(file, what + (": " + avErrorText(result)));
    return result;
}

CodecContextPtr openEncoder(const char* name, const std::string& file,
                            const std::function<void(AVCodecContext&)>& configure,
                            const std::string& options) {
    const AVCodec* codec = av().avcodec_find_encoder_by_name(name);
    if (!codec) cannotWrite(file, std::string("this FFmpeg has no ") + name + " encoder");
    CodecContextPtr context(av().avcodec_alloc_context3(codec));
    if (!context) cannotWrite(file, "out of memory");
    // The settings go in before avcodec_open2, which sets the encoder up from them.
    configure(*context);
    AVDictionary* dict = nullptr;
    if (!options.empty()) av().av_dict_parse_string(&dict, options.c_str(), "=", ":", 0);
    const int opened = av().avcodec_open2(context.get(), codec, &dict);
    // Freed before the result is looked at, so the throw below does not leak it.
    av().av_dict_free(&dict);
    if (opened < 0)
        cannotWrite(file, std::string("the ") + name +
                              " encoder refuses its settings: " + avErrorText(opened));
    return context;
}

FramePtr allocVideoFrame(AVPixelFormat format, int width, int height, const std::string& file) {
    FramePtr frame(av().av_frame_alloc());
    if (!frame) cannotWrite(file, "out of memory");
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // The buffer is sized from the format, width and height, so they are set first. Alignment 0
    // leaves the choice to FFmpeg and rows may be padded: step by linesize, not by width.
    check(av().av_frame_get_buffer(frame.get(), 0), file, "a picture buffer");
    return frame;
}

FramePtr allocAudioFrame(AVSampleFormat format, int samples, int rate, const std::string& file) {
    FramePtr frame(av().av_frame_alloc());
    if (!frame) cannotWrite(file, "out of memory");
    frame->format = format;
    frame->nb_samples = samples;
    frame->sample_rate = rate;
    // One channel; the buffer's size depends on this layout too.
    av().av_channel_layout_default(&frame->ch_layout, 1);
    check(av().av_frame_get_buffer(frame.get(), 0), file, "a sound buffer");
    return frame;
}

PacketPtr allocPacket(const std::string& file) {
    PacketPtr packet(av().av_packet_alloc());
    if (!packet) cannotWrite(file, "out of memory");
    return packet;
}

}  // namespace host::record
