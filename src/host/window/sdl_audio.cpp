/*
 * Opens SDL's default audio device and feeds it through SDL's queue. Each step of open() that
 * fails writes a warning and gives null, so the caller can go on without sound. An object exists
 * only with an open device, and its destructor closes that device before giving up the audio
 * subsystem.
 */
#include "host/window/sdl_audio.h"

#include "host/window/library_chatter.h"
#include "host/window/sdl_library.h"

namespace host::window {

std::unique_ptr<SdlAudio> SdlAudio::open(uint32_t sampleRate, std::ostream& warnings) {
    bool started = false;
    {
        // The block ends the silence before the warning is written, which would otherwise be lost
        // if it goes to standard error.
        const LibraryChatter quiet;
        started = sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!started) {
        warnings << "introplay: no audio (" << sdl().SDL_GetError() << "); playing without sound\n";
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // SDL converts to whatever the device takes, so the queue is always this format.
    SDL_AudioDeviceID device = 0;
    {
        const LibraryChatter quiet;
        device = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (device == 0) {
        warnings << "introplay: no audio device (" << sdl().SDL_GetError()
                 << "); playing without sound\n";
        // Balances the SDL_InitSubSystem above, as no object exists whose destructor would do it.
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio(device));
}

SdlAudio::~SdlAudio() {
    sdl().SDL_CloseAudioDevice(device_);
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL counts bytes: 1024 queued are 512 samples.
size_t SdlAudio::queuedSamples() { return sdl().SDL_GetQueuedAudioSize(device_) / sizeof(int16_t); }

void SdlAudio::queue(std::span<const int16_t> samples) {
    if (samples.empty()) return;
    sdl().SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    // The device starts once the first samples (the feeder's prefill) are there.
    if (!playing_) {
        // SDL opens a device paused, so it must be released once.
        sdl().SDL_PauseAudioDevice(device_, 0);
        playing_ = true;
    }
}

void SdlAudio::clear() { sdl().SDL_ClearQueuedAudio(device_); }

}  // namespace host::window
