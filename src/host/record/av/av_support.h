// Small helpers around FFmpeg's C interface: owners that free what the
// libraries allocate, and errors turned into OutputError.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/files/atomic_output.h"
#include "host/record/av/av_library.h"

namespace host::record {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Throws OutputError "<file>: cannot be written (<reason>)", the one form
// every failure of a recording takes.
[[noreturn]] void cannotWrite(const std::string& file, const std::string& reason);

// FFmpeg's text for an error code.
std::string avErrorText(int error);

// The encoder of that name, set up by `configure` and opened with `options`
// ("key=value:key=value", its own private options included). Throws
// OutputError naming `file` when the encoder is missing or refuses.
CodecContextPtr openEncoder(const char* name, const std::string& file,
                            const std::function<void(AVCodecContext&)>& configure,
                            const std::string& options);

// Throws OutputError "<file>: cannot be written (<what>: <FFmpeg's reason>)"
// when `result` is an error; returns it otherwise.
int check(int result, const std::string& file, const char* what);

// Frames with their buffers allocated (OutputError naming `file` if not).
FramePtr allocVideoFrame(AVPixelFormat format, int width, int height, const std::string& file);
FramePtr allocAudioFrame(AVSampleFormat format, int samples, int rate, const std::string& file);
PacketPtr allocPacket(const std::string& file);

}  // namespace host::record
