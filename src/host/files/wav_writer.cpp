/*
 * Writes 16-bit mono sound through an AtomicOutput as it arrives. The constructor puts down a
 * header with open-ended sizes, add() appends samples and counts them, and finish() overwrites the
 * header with the counted sizes before staging the file. finish() therefore comes after the last
 * add(), and committing is left to the owner of the run's outputs.
 */
#include "host/files/wav_writer.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

constexpr uint64_t kMaxDataBytes = 2 * kMaxWavSamples;

// WAV fields are little-endian; writing byte by byte keeps that on a host of either order.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

}  // namespace

namespace {

std::array<uint8_t, kWavHeaderSize> header(uint32_t riffSize, uint32_t dataSize,
                                           uint32_t sampleRate) {
    std::array<uint8_t, kWavHeaderSize> h{};
    uint8_t* p = h.data();
    std::copy_n("RIFF", 4, p);
    put32(p + 4, riffSize);
    std::copy_n("WAVEfmt ", 8, p + 8);
    put32(p + 16, 16);              // size of the fmt chunk
    put16(p + 20, 1);               // PCM
    put16(p + 22, 1);               // mono
    put32(p + 24, sampleRate);
    put32(p + 28, sampleRate * 2);  // bytes per second
    put16(p + 32, 2);               // bytes per frame
    put16(p + 34, 16);              // bits per sample
    std::copy_n("data", 4, p + 36);
    put32(p + 40, dataSize);
    return h;
}

}  // namespace

std::array<uint8_t, kWavHeaderSize> wavHeader(uint64_t samples, uint32_t sampleRate) {
    // Capped so that the RIFF size, 36 more than the data size, still fits 32 bits. 1000 samples
    // give 2000 data bytes and a RIFF size of 2036.
    const auto data = static_cast<uint32_t>(std::min<uint64_t>(samples * 2, kMaxDataBytes));
    return header(data + kWavHeaderSize - 8, data, sampleRate);
}

std::array<uint8_t, kWavHeaderSize> wavStreamHeader(uint32_t sampleRate) {
    return header(0xFFFFFFFFu, 0xFFFFFFFFu, sampleRate);
}

WavWriter::WavWriter(const std::filesystem::path& path, uint32_t sampleRate)
    : out_(path), rate_(sampleRate) {
    // The sizes are not known yet; a stream keeps this header, a file gets
    // the true one at the end.
    out_.write(wavStreamHeader(rate_));
}

void WavWriter::add(std::span<const int16_t> samples) {
    // Checked before anything is written, so a refused block leaves the count and the data in
    // step.
    if ((samples_ + samples.size()) * 2 > kMaxDataBytes)
        throw OutputError(out_.target().string() + ": the sound is too long for a WAV file");
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    out_.write(bytes);
    samples_ += samples.size();
}

void WavWriter::finish() {
    // The header must be replaced before stage(), while the output is still being written.
    out_.writeAt(0, wavHeader(samples_, rate_));
    out_.stage();
}

}  // namespace host
