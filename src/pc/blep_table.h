// The band-limited step the speaker synthesiser draws each edge of its square
// wave with: the step response of a Kaiser-windowed sinc low-pass, tabulated at
// sub-sample positions.
//
// The filter is linear-phase: a step at time t reaches half its height at
// t + kTaps / 2 samples and its full height from t + kTaps samples on. Its
// pass band reaches about 19 kHz at 48 kHz and its stop band (about 80 dB down)
// starts near 23 kHz, below Nyquist, so nothing above it folds back.
#pragma once

namespace pc {

struct BlepTable {
    // Samples a step is spread over (the filter's length).
    static constexpr int kTaps = 64;
    // Sub-sample positions tabulated; positions between two are interpolated.
    static constexpr int kPhases = 64;
    // The low-pass cut-off as a fraction of the sample rate (21 kHz at 48 kHz).
    static constexpr double kCutoff = 0.4375;
    // The Kaiser window's shape parameter (about 80 dB of stop-band rejection).
    static constexpr double kKaiserBeta = 8.0;

    // value[p][j]: the step response, from 0 to 1, at j - kTaps / 2 + p / kPhases
    // samples from the step's centre. slope[p][j] = value[p + 1][j] - value[p][j].
    float value[kPhases + 1][kTaps];
    float slope[kPhases][kTaps];
};

// The table, built once on first use (thread-safe) and shared.
const BlepTable& blepTable();

}  // namespace pc
