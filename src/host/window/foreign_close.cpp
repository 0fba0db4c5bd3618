#include "host/window/foreign_close.h"

#ifdef INTRO_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "host/files/shared_library.h"
#include "host/window/sdl_library.h"
#endif

namespace host::window {

#ifdef INTRO_X11

namespace {

std::atomic<unsigned long> watched{0};
std::atomic<bool> gone{false};
XErrorHandler previous = nullptr;

// Called for every X error (by SDL's handler, which passes them on); every
// error that is not about the window gone goes on to Xlib's, which ends the
// process.
int onXError(Display* display, XErrorEvent* error) {
    const bool ours = error->resourceid == watched.load();
    if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        if (!gone.exchange(true)) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            sdl().SDL_PushEvent(&quit);
        }
        return 0;
    }
    return previous ? previous(display, error) : 0;
}

}  // namespace

void watchForForeignClose() {
    // Xlib, as SDL's X11 video opens it; without it there is no X11 window.
    static const SharedLibrary x11({"libX11.so.6"});
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    if (!x11.bind(setErrorHandler, "XSetErrorHandler")) return;
    const XErrorHandler before = setErrorHandler(onXError);
    if (before != onXError) previous = before;
}

void closeWhenDestroyedByOthers(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl().SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        watched = info.info.x11.window;
}

#else

void watchForForeignClose() {}
void closeWhenDestroyedByOthers(SDL_Window*) {}

#endif

}  // namespace host::window
