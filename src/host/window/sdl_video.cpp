/*
 * Opens the program's window and puts frames on it by one of two paths, chosen once in the
 * constructor: an SDL renderer with textures, or direct writes by the CPU scaler into the window's
 * surface. show() keeps a copy of the frame in shown_ and hands it to the chosen path; redraw()
 * repeats the last picture without a new frame. Both paths place the picture with pictureRect from
 * the current output size, so a resize needs no separate bookkeeping. stale_ ties them together:
 * while it is set, an unchanged frame is drawn anyway and the surface path repaints the whole
 * window.
 */
#include "host/window/sdl_video.h"

#include <algorithm>
#include <cstring>

#include "host/window/library_chatter.h"
#include "host/window/sdl_library.h"

namespace host::window {

namespace {

// Vsync only where the display is fast enough that a present waiting for it
// still fits in one 70 Hz refresh with room to spare; slower displays (60 Hz)
// would hold every frame back and the pacing would fall behind.
constexpr int kLowestVsyncHz = 90;

// SDL keeps just its latest error text, so this has to be called before any cleanup that might
// replace it.
std::string sdlError(const char* what) { return std::string(what) + ": " + sdl().SDL_GetError(); }

}  // namespace

// A constructor that throws gets no destructor call, so each failure below undoes by hand what was
// made so far, in reverse order, before NoDisplay leaves.
SdlVideo::SdlVideo(const VideoSettings& settings)
    : settings_(settings), fullscreen_(settings.fullscreen) {
    // The display libraries speak up while the window is made; the reasons
    // that matter reach the user in NoDisplay's one line.
    const LibraryChatter quiet;
#if defined(__linux__) || defined(__FreeBSD__)
    // Without either variable there is no desktop session to open a window
    // in; asking SDL would only add the display libraries' own complaints.
    if (!sdl().SDL_getenv("SDL_VIDEODRIVER") && !sdl().SDL_getenv("DISPLAY") &&
        !sdl().SDL_getenv("WAYLAND_DISPLAY"))
        throw NoDisplay(
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw NoDisplay(sdlError("no display to open a window on"));
    // SDL falls back on drivers that show nothing (offscreen, dummy) when it
    // finds no display; only someone who asks for one by name gets it.
    const char* driver = sdl().SDL_GetCurrentVideoDriver();
    const char* asked = sdl().SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, "dummy" is refused here; with SDL_VIDEODRIVER=dummy the two
    // names match and the run goes on without a visible window.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplay("no display to open a window on (no X11 or Wayland)");
    }
    // The result of the query is not checked: 1280 x 1024 is the desktop size assumed when SDL
    // cannot tell.
    SDL_Rect desktop{0, 0, 1280, 1024};
    sdl().SDL_GetDisplayUsableBounds(0, &desktop);
    const Size size =
        initialWindowSize({320, 200}, settings.keepAspect, settings.scale, {desktop.w, desktop.h});
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = sdl().SDL_CreateWindow("introplay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     size.width, size.height, flags);
    if (!window_) {
        const std::string reason = sdlError("no window can be opened");
        sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplay(reason);
    }
    sdl().SDL_SetWindowMinimumSize(window_, 160, 120);

    SDL_DisplayMode mode{};
    const int display = sdl().SDL_GetWindowDisplayIndex(window_);
    // A 144 Hz display gets vsync, a 60 Hz one does not, and neither does one whose rate SDL
    // reports as 0 (unknown). A window without a display index is judged by display 0.
    vsync_ = sdl().SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
             mode.refresh_rate >= kLowestVsyncHz;
    renderer_ = sdl().SDL_CreateRenderer(window_, -1, vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer_) {
        const std::string reason = sdlError("no renderer for the window");
        sdl().SDL_DestroyWindow(window_);
        sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplay(reason);
    }
    // What was asked for is not necessarily what was made, so the renderer's own flags replace the
    // vsync request and decide whether the two-step scaling in draw() is possible.
    SDL_RendererInfo info{};
    if (sdl().SDL_GetRendererInfo(renderer_, &info) == 0) {
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    if (softwareRenderer()) {
        // The renderer must be gone before the window's surface is requested: SDL does not allow
        // both on one window.
        sdl().SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        // The window's own framebuffer (shared memory on X11), not a texture
        // on the same software rasteriser.
        sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
        // The scaler writes 32-bit pixels with red, green and blue in the low three bytes, without
        // conversion. Only these two formats have that layout; with another one, SDL's software
        // renderer takes over and converts.
        const bool usable = surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                        surface->format->format == SDL_PIXELFORMAT_ARGB8888);
        surfaceMode_ = usable;
        if (!usable) {
            renderer_ = sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) {
                const std::string reason = sdlError("no renderer for the window");
                sdl().SDL_DestroyWindow(window_);
                sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
                throw NoDisplay(reason);
            }
        }
        // Neither CPU path waits for the display, so vsync() has to say so whatever the first
        // renderer reported.
        vsync_ = false;
    }
    // Starts the window black instead of with undefined contents. In surface mode renderer_ is
    // null and the first drawSurface() clears it, as stale_ begins true.
    if (renderer_) {
        sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl().SDL_RenderClear(renderer_);
        sdl().SDL_RenderPresent(renderer_);
    }
}

// Recognises SDL's own software renderer by name, and an OpenGL one by asking the driver what it
// runs on. When anything cannot be found out the answer is false, which keeps the renderer already
// made.
bool SdlVideo::softwareRenderer() const {
    SDL_RendererInfo info{};
    if (sdl().SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return false;
    const std::string name = info.name;
    if (name == "software") return true;
    // A prefix test, so "opengles2" counts as well as "opengl". glGetString gives an answer only
    // while a context is current, hence the second condition.
    if (name.rfind("opengl", 0) != 0 || !sdl().SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(sdl().SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    const std::string gl = reinterpret_cast<const char*>(text);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

// Textures belong to the renderer and the renderer to the window, so they go in that order. In
// surface mode the renderer and both textures are null.
SdlVideo::~SdlVideo() {
    if (sharpTexture_) sdl().SDL_DestroyTexture(sharpTexture_);
    if (frameTexture_) sdl().SDL_DestroyTexture(frameTexture_);
    if (renderer_) sdl().SDL_DestroyRenderer(renderer_);
    if (window_) sdl().SDL_DestroyWindow(window_);
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlVideo::rendererName() const {
    if (surfaceMode_) return "window surface";
    SDL_RendererInfo info{};
    return sdl().SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
}

// Makes the textures again only when their size changes or an earlier attempt left none. It also
// sets frameSize_, which draw() and pictureSize() work from.
void SdlVideo::ensureTextures(Size frame, Size prescaled) {
    if (!frameTexture_ || frame != frameSize_) {
        if (frameTexture_) sdl().SDL_DestroyTexture(frameTexture_);
        frameTexture_ =
            sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame.width, frame.height);
        frameSize_ = frame;
    }
    // A 1 x 1 blow-up needs no texture in between. One left from an earlier window size stays
    // allocated, which is why draw() tests the blow-up again before using it.
    if (!targets_ || (prescaled.width == 1 && prescaled.height == 1)) return;
    // A 320 x 200 frame blown up 3 x 4 needs a 960 x 800 texture.
    const Size sharp{frame.width * prescaled.width, frame.height * prescaled.height};
    if (!sharpTexture_ || sharp != sharpSize_) {
        if (sharpTexture_) sdl().SDL_DestroyTexture(sharpTexture_);
        sharpTexture_ = sdl().SDL_CreateTexture(
            renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sharp.width, sharp.height);
        if (sharpTexture_) sdl().SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
        sharpSize_ = sharp;
    }
}

bool SdlVideo::show(const pc::Frame& frame) {
    // The copies further down read width x height pixels without checking again, so a frame whose
    // buffer does not match its size is turned away here.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        return false;
    const Size size{frame.width, frame.height};
    // The full pixel comparison spares the upload and the present for a still picture; after a
    // resize or an expose stale_ overrides it.
    if (!stale_ && size == frameSize_ && shown_ == frame.pixels) return false;
    shown_ = frame.pixels;

    if (surfaceMode_) {
        // ensureTextures() is not reached on this path, so the size is recorded here, before
        // drawSurface() reads it. stale_ may be cleared only after the drawing has used it.
        frameSize_ = size;
        drawSurface();
        stale_ = false;
        return true;
    }
    int outW = 0, outH = 0;
    sdl().SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect picture = pictureRect(size, {outW, outH}, settings_.keepAspect, true);
    ensureTextures(size, prescale(size, picture));
    if (!frameTexture_) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().SDL_LockTexture(frameTexture_, nullptr, &pixels, &pitch) == 0) {
        // SDL may pad texture rows, so source and target advance by different steps: 320 pixels
        // are 1280 bytes, while pitch can be larger.
        const size_t row = static_cast<size_t>(frame.width) * sizeof(uint32_t);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(
                static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width),
                row);
        sdl().SDL_UnlockTexture(frameTexture_);
    }
    draw();
    stale_ = false;
    return true;
}

// Measures in output pixels, not window units, so on a high-DPI display the result matches what is
// really drawn.
Size SdlVideo::pictureSize() const {
    int outW = 0, outH = 0;
    if (surfaceMode_) {
        const SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
        if (surface) outW = surface->w, outH = surface->h;
    } else {
        sdl().SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    }
    const Rect picture = pictureRect(frameSize_, {outW, outH}, settings_.keepAspect, true);
    return {picture.width, picture.height};
}

void SdlVideo::drawSurface() {
    // Fetched anew for each drawing, because a resize makes the earlier surface invalid.
    SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
    if (!surface || shown_.empty()) return;
    const Rect picture =
        pictureRect(frameSize_, {surface->w, surface->h}, settings_.keepAspect, true);
    if (picture.width <= 0 || picture.height <= 0) return;
    if (SDL_MUSTLOCK(surface) && sdl().SDL_LockSurface(surface) != 0) return;
    // Clears the bars around the picture, which the scaler does not touch.
    if (stale_) sdl().SDL_FillRect(surface, nullptr, 0);
    scaler_.prepare(frameSize_, {picture.width, picture.height});
    // The byte address of the picture's top left pixel: at x 10, y 5 with a pitch of 2560 that is
    // 5 * 2560 + 10 * 4 = 12840 bytes in.
    auto* origin = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<size_t>(picture.y) * surface->pitch +
                   static_cast<size_t>(picture.x) * sizeof(uint32_t);
    const SharpScaler::Rows rows = scaler_.draw(shown_.data(), origin, surface->pitch, stale_);
    if (SDL_MUSTLOCK(surface)) sdl().SDL_UnlockSurface(surface);
    // A cleared surface has to be pushed whole, bars included. Otherwise only the returned rows go
    // out: first 40 and end 60 in a picture at y 10 give a strip 20 high at y 50. An empty range
    // pushes nothing.
    if (stale_) {
        sdl().SDL_UpdateWindowSurface(window_);
    } else if (rows.end > rows.first) {
        const SDL_Rect area{picture.x, picture.y + rows.first, picture.width,
                            rows.end - rows.first};
        sdl().SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }
}

void SdlVideo::draw() {
    if (surfaceMode_) {
        drawSurface();
        return;
    }
    if (!frameTexture_) return;
    int outW = 0, outH = 0;
    sdl().SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect picture = pictureRect(frameSize_, {outW, outH}, settings_.keepAspect, true);
    const Size blowUp = prescale(frameSize_, picture);
    // redraw() comes here without show(), possibly after a resize, so the blow-up texture may need
    // another size. Straight after show() the sizes agree and nothing is remade.
    ensureTextures(frameSize_, blowUp);
    const SDL_Rect to{picture.x, picture.y, picture.width, picture.height};
    // For a 320 x 200 frame and a 4 x 4 blow-up, a 1280 x 800 picture is whole and
    // nearest-neighbour copying is exact; 1067 x 800 is not and needs the filtered second step.
    const bool whole = picture.width == frameSize_.width * blowUp.width &&
                       picture.height == frameSize_.height * blowUp.height;

    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl().SDL_RenderClear(renderer_);
    if (whole) {
        sdl().SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
        sdl().SDL_RenderCopy(renderer_, frameTexture_, nullptr, &to);
    } else if (sharpTexture_ && targets_ && !(blowUp.width == 1 && blowUp.height == 1) &&
               sdl().SDL_SetRenderTarget(renderer_, sharpTexture_) == 0) {
        sdl().SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
        sdl().SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
        // The target must return to the window first, or the next copy would draw the texture into
        // itself.
        sdl().SDL_SetRenderTarget(renderer_, nullptr);
        sdl().SDL_RenderCopy(renderer_, sharpTexture_, nullptr, &to);
    } else {
        // Smaller than the frame (or no render targets): filtered directly.
        sdl().SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeLinear);
        sdl().SDL_RenderCopy(renderer_, frameTexture_, nullptr, &to);
    }
    sdl().SDL_RenderPresent(renderer_);
}

void SdlVideo::redraw() {
    // Makes the surface path clear and push everything; cleared again afterwards, so that show()
    // can go back to skipping unchanged frames.
    stale_ = true;
    draw();
    stale_ = false;
}

void SdlVideo::setTitle(const std::string& title) {
    sdl().SDL_SetWindowTitle(window_, title.c_str());
}

void SdlVideo::hide() { sdl().SDL_HideWindow(window_); }

void SdlVideo::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    sdl().SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The window's contents do not survive the change of size, so the next show() has to draw even
    // an unchanged frame.
    stale_ = true;
}

}  // namespace host::window
