// SDL 2, opened when a window is asked for rather than when the program
// starts: introplay starts without it and plays headless where it is not
// installed. Its soname, libSDL2-2.0.so.0, has stayed the same through every
// SDL 2 release, so the program runs with the SDL 2 of any distribution that
// has the functions below (2.0.12 and later).
#pragma once

#include <SDL.h>

struct SDL_SysWMinfo;  // SDL_syswm.h, which brings in the display system's headers

namespace host::window {

// The functions of SDL's the window calls, each called through sdl().
// clang-format off
#define INTRO_SDL_FUNCTIONS(X) \
    X(SDL_ClearQueuedAudio) X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) \
    X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) \
    X(SDL_FillRect) X(SDL_GL_GetCurrentContext) X(SDL_GL_GetProcAddress) \
    X(SDL_GetCurrentAudioDriver) X(SDL_GetCurrentDisplayMode) X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetQueuedAudioSize) \
    X(SDL_GetRendererInfo) X(SDL_GetRendererOutputSize) X(SDL_GetWindowDisplayIndex) \
    X(SDL_GetWindowSurface) X(SDL_HideWindow) X(SDL_InitSubSystem) X(SDL_LockSurface) \
    X(SDL_LockTexture) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent) \
    X(SDL_PushEvent) X(SDL_QueueAudio) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_RenderClear) \
    X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetHint) X(SDL_SetRenderDrawColor) \
    X(SDL_SetRenderTarget) X(SDL_SetTextureScaleMode) X(SDL_SetWindowFullscreen) \
    X(SDL_SetWindowMinimumSize) X(SDL_SetWindowTitle) X(SDL_UnlockSurface) X(SDL_UnlockTexture) \
    X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects) X(SDL_WaitEventTimeout) \
    X(SDL_getenv)
// clang-format on

struct SdlLibrary {
#define INTRO_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    INTRO_SDL_FUNCTIONS(INTRO_SDL_MEMBER)
#undef INTRO_SDL_MEMBER
    SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
};

// What to install when SDL cannot be opened (Debian's package name).
inline constexpr const char* kSdlMissing = "the window needs SDL 2: apt-get install libsdl2-2.0-0";

// SDL, opened on the first call; null when it, or one of the functions, is
// missing.
const SdlLibrary* openSdlLibrary();

// The opened library: only once openSdlLibrary has returned it.
inline const SdlLibrary& sdl() { return *openSdlLibrary(); }

}  // namespace host::window
