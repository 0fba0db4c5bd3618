// SDL and the libraries under it (ALSA, PipeWire, JACK, the Wayland and X
// display libraries) print their own complaints on standard error, eight
// lines of ALSA's when there is no sound card, before the player's own
// one-line warning says the same. While a LibraryChatter lives, standard
// error goes nowhere, unless the user asked to see it (--verbose); when the
// last one ends, ALSA's later messages (an underrun) are silenced as well.
#pragma once

namespace host::window {

// Whether the libraries' own messages are shown; off unless set.
void showLibraryMessages(bool shown);

class LibraryChatter {
   public:
    LibraryChatter();
    ~LibraryChatter();
    LibraryChatter(const LibraryChatter&) = delete;
    LibraryChatter& operator=(const LibraryChatter&) = delete;

   private:
    int savedStderr_ = -1;
};

}  // namespace host::window
