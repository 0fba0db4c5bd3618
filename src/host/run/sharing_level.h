// The loudness the speaker is shared and played at. The speaker is a square
// wave at one fixed amplitude, so its loudness hardly depends on the tune:
// the showcase's --wav (the speaker's exact signal, at half of full scale)
// measures -7.4 LUFS integrated with a true peak of -4.3 dBTP (ffmpeg's
// loudnorm: `ffmpeg -i showcase.wav -af loudnorm=print_format=summary -f
// null -`), far louder than video sites and players expect (about -14 to
// -16 LUFS; they turn down or clip what is louder). A fixed gain of -8.6 dB
// brings it to -16 LUFS with its true peak near -13 dBTP, the lossy codecs'
// overshoot at the square wave's edges included well under -1 dBTP, and it
// keeps every intro at the loudness of every other, as a normaliser that
// measured each tune would not.
//
// Recordings for sharing (MP4, WebM) take it unless --record-gain says
// otherwise, the window plays at it at its default volume, and the web page
// can take the same figure; --wav stays the speaker's exact signal.
#pragma once

#include <cmath>

namespace host {

inline constexpr double kSharingGainDb = -8.6;

// A gain in dB as a factor of the signal.
inline double gainFactor(double db) { return std::pow(10.0, db / 20.0); }

// The window's --volume (0 to 100) as a factor of the speaker's signal: the
// default of 50 plays at the sharing level, 100 twice as loud as that.
inline constexpr int kDefaultVolume = 50;
inline double volumeFactor(int volume) {
    return gainFactor(kSharingGainDb) * volume / kDefaultVolume;
}

}  // namespace host
