// The audio device: SDL's queue at 48 kHz, 16-bit mono, with a small device
// buffer (512 samples, 10.7 ms), so the feeder's queue target plus the buffer
// stay well under 60 ms of latency.
#pragma once

#include <SDL.h>

#include <memory>
#include <ostream>

#include "host/window/audio_feeder.h"
#include "host/window/sdl_library.h"

namespace host::window {

class SdlAudio : public AudioSink {
public:
    // The device, or null after one line on `warnings` when there is none.
    static std::unique_ptr<SdlAudio> open(uint32_t sampleRate, std::ostream& warnings);
    ~SdlAudio() override;

    size_t queuedSamples() override;
    void queue(std::span<const int16_t> samples) override;
    void clear() override;

    const char* driverName() const { return sdl().SDL_GetCurrentAudioDriver(); }

private:
    explicit SdlAudio(SDL_AudioDeviceID device) : device_(device) {}
    SDL_AudioDeviceID device_;
    bool playing_ = false;
};

}  // namespace host::window
