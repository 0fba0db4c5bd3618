// FFmpeg's libraries (libavformat, libavcodec, libavutil), opened when the
// first recording starts rather than when the program does: introplay starts
// without them and plays where they are not installed. Built against one
// FFmpeg, it opens the libraries of that major version (their ABI).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#define INTRO_STRING(x) #x
#define INTRO_STRING_OF(x) INTRO_STRING(x)

namespace host::record {

// The functions of FFmpeg's the recorder calls, each called through av().
// clang-format off
#define INTRO_AV_FUNCTIONS(X) \
    X(av_channel_layout_default) X(av_dict_free) X(av_dict_parse_string) X(av_dict_set) \
    X(av_frame_alloc) \
    X(av_frame_clone) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) \
    X(av_get_pix_fmt) X(av_get_pix_fmt_name) X(av_get_sample_fmt) \
    X(av_interleaved_write_frame) X(av_log_set_level) X(av_opt_set_int) X(av_opt_set_q) \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) \
    X(av_reduce) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3) \
    X(avcodec_descriptor_get_by_name) X(avcodec_find_encoder_by_name) X(avcodec_free_context) \
    X(avcodec_open2) X(avcodec_parameters_from_context) X(avcodec_receive_packet) \
    X(avcodec_send_frame) X(avformat_alloc_output_context2) X(avformat_free_context) \
    X(avformat_new_stream) X(avformat_write_header) X(avio_closep) X(avio_flush) X(avio_open)
// clang-format on

struct AvLibrary {
#define INTRO_AV_MEMBER(name) decltype(&::name) name = nullptr;
    INTRO_AV_FUNCTIONS(INTRO_AV_MEMBER)
#undef INTRO_AV_MEMBER
};

// What to install when the libraries cannot be opened (Debian's package names).
// clang-format off
inline constexpr const char* kAvMissing =
    "recording needs the FFmpeg libraries: apt-get install"
    " libavformat" INTRO_STRING_OF(LIBAVFORMAT_VERSION_MAJOR)
    " libavcodec" INTRO_STRING_OF(LIBAVCODEC_VERSION_MAJOR)
    " libavutil" INTRO_STRING_OF(LIBAVUTIL_VERSION_MAJOR);
// clang-format on

// The libraries, opened on the first call (from any thread); null when one
// of them, or one of the functions, is missing.
const AvLibrary* openAvLibrary();

// The opened libraries: only once openAvLibrary has returned them.
inline const AvLibrary& av() { return *openAvLibrary(); }

}  // namespace host::record
