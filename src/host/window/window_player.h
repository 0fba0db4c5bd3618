// The window player's view of the PC model: paces the timeline against the
// wall clock before each event, turns host keys into keystrokes, shows each
// refresh, feeds the speaker's sound to the audio device, and passes every
// event on to the recorder (standard output, --wav, --events, --screenshot).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "host/headless_recorder.h"
#include "host/window/audio_feeder.h"
#include "host/window/pacer.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_clock.h"
#include "host/window/sdl_video.h"
#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/speaker_synth.h"

namespace host::window {

// The window was closed: the run ends at once.
struct WindowClosed {};

struct WindowStats {
    uint64_t presented = 0;
    uint64_t reanchors = 0;
    // The first key: wall ns from the key's arrival to the present of the
    // first changed frame after the player took it, and how many refreshes
    // began in between (counting that frame's).
    std::optional<uint64_t> keyToFrameNs;
    std::optional<uint64_t> keyToFrameRefreshes;
};

class WindowPlayer : public pc::Observer {
public:
    WindowPlayer(pc::PcModel& model, SdlVideo& video, SdlAudio* audio, float volume,
                 HeadlessRecorder& recorder, std::ostream& messages);

    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) override;
    void onModeSet(uint64_t timeNs, uint8_t mode) override;
    void onKeyTaken(uint64_t timeNs, uint16_t key) override;
    void onStdout(uint64_t timeNs, uint8_t character) override;
    void onAdvance(uint64_t fromNs, uint64_t toNs) override;

    WindowStats stats() const;

private:
    void handle(const SDL_Event& event);
    void screenshot();

    pc::PcModel& model_;
    SdlVideo& video_;
    SdlAudio* audio_;
    HeadlessRecorder& recorder_;
    std::ostream& messages_;
    SdlClock clock_;
    Pacer pacer_;
    std::optional<AudioFeeder> feeder_;
    std::optional<pc::SpeakerSynth> synth_;
    std::vector<int16_t> samples_;
    std::vector<uint16_t> pendingKeys_;
    pc::Frame frame_;
    WindowStats stats_;

    // Timing of the first key.
    std::optional<uint64_t> keyWallNs_;
    uint64_t keyRefresh_ = 0;
    bool keyTaken_ = false;
};

}  // namespace host::window
