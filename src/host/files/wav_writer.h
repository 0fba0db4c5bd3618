// A WAV file of 16-bit mono PCM, streamed: samples go to disk as they come,
// and the RIFF sizes are filled in when the file is finished.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "host/files/atomic_output.h"

namespace host {

inline constexpr size_t kWavHeaderSize = 44;
// RIFF sizes are 32-bit: the most samples a file holds.
inline constexpr uint64_t kMaxWavSamples = (0xFFFFFFFFull - (kWavHeaderSize - 8)) / 2;

// The canonical 44-byte header of a 16-bit mono PCM file of `samples` samples.
std::array<uint8_t, kWavHeaderSize> wavHeader(uint64_t samples, uint32_t sampleRate);
// The header of a stream whose length is not known when it starts (written
// to a pipe or a device): both sizes 0xFFFFFFFF, which readers of WAV take
// as "to the end of the data".
std::array<uint8_t, kWavHeaderSize> wavStreamHeader(uint32_t sampleRate);

class WavWriter {
public:
    WavWriter(const std::filesystem::path& path, uint32_t sampleRate);  // throws OutputError
    void add(std::span<const int16_t> samples);
    // Writes the final header: the file is complete, to be put in place with
    // the run's other outputs (output().commit() when it is the only one).
    void finish();
    AtomicOutput& output() { return out_; }
    uint64_t samples() const { return samples_; }

private:
    AtomicOutput out_;
    uint32_t rate_;
    uint64_t samples_ = 0;
};

}  // namespace host
