/*
 * Opens SDL and binds its functions once, keeping the outcome, failure included, for later calls.
 */
#include "host/window/sdl_library.h"

#include "host/files/shared_library.h"

namespace host::window {

namespace {

SdlLibrary* load() {
    static const SharedLibrary library({"libSDL2-2.0.so.0"});
    if (!library.loaded()) return nullptr;
    static SdlLibrary sdl;
    bool all = true;
// The bind stands before "&& all", so it is tried for each name even after one has failed.
#define INTRO_SDL_BIND(name) all = library.bind(sdl.name, #name) && all;
    INTRO_SDL_FUNCTIONS(INTRO_SDL_BIND)
    INTRO_SDL_BIND(SDL_GetWindowWMInfo)
#undef INTRO_SDL_BIND
    return all ? &sdl : nullptr;
}

}  // namespace

const SdlLibrary* openSdlLibrary() {
    static SdlLibrary* const opened = load();
    return opened;
}

}  // namespace host::window
