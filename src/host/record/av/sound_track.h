// The sound of a recording: the speaker's 48 kHz samples from the first
// frame's instant on, encoded in frames of the codec's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/record/av/encoder_stream.h"
#include "host/record/record_format.h"

namespace host::record {

inline constexpr int kSoundRate = 48000;

class SoundTrack {
   public:
    // Adds the stream (AAC, Opus or FLAC as the format has it) to the file;
    // the samples are scaled by `gain` (1: as the speaker gave them).
    SoundTrack(MediaFile& file, const RecordFormat& format, double gain);

    // The recording starts at emulated sample `first` (sample n sounds at
    // n / 48,000 s): samples before it are left out.
    void start(uint64_t first);
    // Samples from emulated sample `first` on; a gap since the last ones is
    // silence, an overlap is dropped. Samples before start() wait for it.
    void add(uint64_t first, std::span<const int16_t> samples);
    // The recording ends before emulated sample `end`: silence up to it,
    // anything past it cut, and the encoder drained.
    void finish(uint64_t end);

   private:
    void encodeWhole();
    void encode(size_t count);

    MediaFile& file_;
    EncoderStream stream_;
    int frameSize_;
    FramePtr frame_;
    double gain_;
    bool started_ = false;
    uint64_t next_ = 0;  // the emulated sample the buffer's end stands for
    uint64_t pts_ = 0;   // samples encoded
    std::vector<int16_t> buffer_;
    struct Early {
        uint64_t first;
        std::vector<int16_t> samples;
    };
    std::vector<Early> early_;
};

}  // namespace host::record
