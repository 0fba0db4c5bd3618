// Programs run where some shared libraries are not installed: each library
// is hidden in a mount namespace of the program's own (unshare -m) under a
// bind mount of /dev/null, so the dynamic loader finds a file that does not
// load, while the rest of the machine goes on seeing it.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef INTRO_RECORDS
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}
#endif

namespace e2e {

// The file the dynamic loader took a function's library from; empty when
// it cannot say.
inline std::string libraryOf(const void* function) {
    Dl_info info{};
    return dladdr(function, &info) && info.dli_fname ? info.dli_fname : "";
}

// The command that runs `program` with `args` and the libraries `hidden`:
// its first word is the program to start.
inline std::vector<std::string> withLibrariesHidden(const std::vector<std::string>& hidden,
                                                    const std::filesystem::path& program,
                                                    const std::vector<std::string>& args) {
    std::string script;
    for (const std::string& library : hidden)
        script += "mount --bind /dev/null '" + library + "' && ";
    script += "exec \"$0\" \"$@\"";
    std::vector<std::string> command{"/usr/bin/unshare", "-m", "/bin/sh", "-c", script,
                                     program.string()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

#ifdef INTRO_RECORDS
// FFmpeg's three libraries, as this process (which links them) loaded them.
inline std::vector<std::string> ffmpegLibraries() {
    return {libraryOf(reinterpret_cast<const void*>(&avformat_version)),
            libraryOf(reinterpret_cast<const void*>(&avcodec_version)),
            libraryOf(reinterpret_cast<const void*>(&avutil_version))};
}

// What introplay says, on a line of its own, when a recording asks for
// FFmpeg where it is not installed: the packages of the version it was built
// against.
inline std::string ffmpegMissingLine() {
    return "introplay: recording needs the FFmpeg libraries: apt-get install libavformat" +
           std::to_string(LIBAVFORMAT_VERSION_MAJOR) + " libavcodec" +
           std::to_string(LIBAVCODEC_VERSION_MAJOR) + " libavutil" +
           std::to_string(LIBAVUTIL_VERSION_MAJOR) + "\n";
}
#endif

}  // namespace e2e
