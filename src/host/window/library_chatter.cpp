#include "host/window/library_chatter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

namespace host::window {

namespace {

std::atomic<bool> shown{false};

// snd_lib_error_handler_t: file, line, function, error, format, ...
void silentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

// ALSA is loaded by SDL at run time, if at all; its error handler is set
// only once it is there, so the player needs no link to it.
void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&silentAlsaHandler);
    dlclose(alsa);  // SDL still holds it
}

}  // namespace

void showLibraryMessages(bool show) { shown = show; }

LibraryChatter::LibraryChatter() {
    if (shown) return;
    std::cerr.flush();
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedStderr_ >= 0) ::dup2(nowhere, STDERR_FILENO);
    ::close(nowhere);
}

LibraryChatter::~LibraryChatter() {
    if (savedStderr_ < 0) return;
    std::fflush(stderr);
    ::dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    silenceAlsa();
}

}  // namespace host::window
