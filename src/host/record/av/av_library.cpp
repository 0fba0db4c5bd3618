#include "host/record/av/av_library.h"

#include "host/files/shared_library.h"

namespace host::record {

namespace {

#define INTRO_SONAME(library, major) "lib" library ".so." INTRO_STRING_OF(major)

AvLibrary* load() {
    // Each opened library stays loaded for the process's life; a function is
    // taken from the first of libavformat, libavcodec and libavutil that has it.
    static const SharedLibrary util({INTRO_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)});
    static const SharedLibrary codec({INTRO_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)});
    static const SharedLibrary format({INTRO_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)});
    if (!util.loaded() || !codec.loaded() || !format.loaded()) return nullptr;
    static AvLibrary av;
    bool all = true;
#define INTRO_AV_BIND(name)                                             \
    all = (format.bind(av.name, #name) || codec.bind(av.name, #name) || \
           util.bind(av.name, #name)) &&                                \
          all;
    INTRO_AV_FUNCTIONS(INTRO_AV_BIND)
#undef INTRO_AV_BIND
    return all ? &av : nullptr;
}

}  // namespace

const AvLibrary* openAvLibrary() {
    static AvLibrary* const opened = load();
    return opened;
}

}  // namespace host::record
