// A window that another X client destroys (xdotool windowclose, a window
// manager's kill) is closed as if its close button had been pressed: the X
// errors that follow for it are not errors, and an SDL_QUIT goes on the
// event queue, so the run ends as a close (exit 0) instead of in Xlib's
// default handler, which prints the error and exits with status 1.
// Nothing changes on a display that is not X11.
#pragma once

#include <SDL.h>

namespace host::window {

// Before SDL's video starts: SDL's own X error handler then passes every
// error on to this one, up to and through SDL's shutdown.
void watchForForeignClose();
// The window to watch, once it is open.
void closeWhenDestroyedByOthers(SDL_Window* window);

}  // namespace host::window
