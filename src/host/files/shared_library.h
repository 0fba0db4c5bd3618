// A shared library opened at run time, for what only some runs need: FFmpeg's
// libraries to record, SDL to open a window. A program that loads them so
// starts without them, in a few milliseconds, wherever they are missing, and
// says what is missing only when the work asks for it.
#pragma once

#include <initializer_list>

namespace host {

class SharedLibrary {
   public:
    // Opens the first of `names` (sonames, found as the dynamic loader finds
    // libraries) that loads; the library stays loaded for the process's life.
    explicit SharedLibrary(std::initializer_list<const char*> names);

    bool loaded() const { return handle_ != nullptr; }
    // Null when not loaded or when the library has no such symbol.
    void* symbol(const char* name) const;

    // Points `function` at the library's function of that name; false when
    // it has none.
    template <typename F>
    bool bind(F*& function, const char* name) const {
        function = reinterpret_cast<F*>(symbol(name));
        return function != nullptr;
    }

   private:
    void* handle_ = nullptr;
};

}  // namespace host
