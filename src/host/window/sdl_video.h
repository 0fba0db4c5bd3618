// The window: an SDL renderer showing each frame once per refresh through a
// streaming texture, at the place display_geometry gives it. A picture that is
// not a whole multiple of the frame goes through a nearest-neighbour blow-up
// to the next whole multiple and is filtered down from there, so pixels stay
// sharp-edged at any window size.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/picture/display_geometry.h"
#include "host/picture/sharp_scaler.h"
#include "pc/frame.h"

namespace host::window {

struct VideoSettings {
    bool fullscreen = false;
    int scale = 0;  // 0: chosen from the desktop's size
    bool keepAspect = true;
};

// No display to open a window on; what() says why.
class NoDisplay : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SdlVideo {
public:
    // Initialises SDL's video; throws NoDisplay.
    explicit SdlVideo(const VideoSettings& settings);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Shows the frame; returns false (and shows nothing new) when it is the
    // same as the frame shown last and the window needs no redraw.
    bool show(const pc::Frame& frame);
    // The window was exposed or resized: the next show draws even an
    // unchanged frame.
    void invalidate() { stale_ = true; }
    void toggleFullscreen();
    void setTitle(const std::string& title);
    // Takes the window off the screen (it is closed, the program not yet done).
    void hide();
    // Shows the last frame again (after an expose or resize).
    void redraw();
    // The size the last frame is shown at in the window now (4:3 unless
    // --no-aspect), for F12's screenshots.
    Size pictureSize() const;

    SDL_Window* window() const { return window_; }
    std::string rendererName() const;
    bool vsync() const { return vsync_; }

private:
    void draw();
    void drawSurface();
    void ensureTextures(Size frame, Size prescaled);
    bool softwareRenderer() const;

    VideoSettings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frameTexture_ = nullptr;
    SDL_Texture* sharpTexture_ = nullptr;
    Size frameSize_;
    Size sharpSize_;
    bool surfaceMode_ = false;  // drawn by the SharpScaler into the window's surface
    SharpScaler scaler_;
    bool targets_ = false;  // the renderer can draw into textures
    bool vsync_ = false;
    bool stale_ = true;
    bool fullscreen_ = false;
    std::vector<uint32_t> shown_;
};

}  // namespace host::window
