/*
 * These tests drive a SpeakerSynth with timed gate and divisor changes and judge the 16-bit
 * samples it renders. Most cases follow one path: queue changes at nanosecond times, render up to
 * a later time into a vector, then measure that vector. Pitch and aliasing are measured by a
 * windowed FFT, and clicks, edges and silence directly on the samples. The measuring helpers keep
 * no state and check no bounds, so a test must render enough samples before it calls them. Changes
 * are given before the render that covers them, except where a test is about late ones.
 */
#include "pc/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace pc {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kSecond = 1'000'000'000;
// The level in sample units at the default volume, 32767 being int16 full scale. Limits below are
// fractions of it, so they follow when the default volume changes.
constexpr double kAmplitude = SpeakerSynth::kDefaultVolume * 32767.0;

// Divisor 0 counts as 65536, the full range of a 16-bit counter, which gives 18.2 Hz and also
// avoids dividing by zero.
double toneHz(uint32_t divisor) { return 1193180.0 / (divisor == 0 ? 65536 : divisor); }

// The note frequencies of the music player: octave base times 2^(k/12), in whole hertz.
std::vector<uint32_t> songNoteHz() {
    const uint32_t base[9] = {33, 65, 131, 262, 523, 1047, 2093, 4186, 8372};
    // Ratios are scaled by 10000 to keep the arithmetic in integers. The largest product, 18877 *
    // 8372, is about 158 million and fits in 32 bits. The division truncates: 262 * 16817 / 10000
    // gives 440.
    const uint32_t ratio[12] = {10000, 10594, 11224, 11892, 12599, 13348,
                                14142, 14983, 15874, 16817, 17817, 18877};
    std::vector<uint32_t> hz;
    for (uint32_t b : base)
        for (uint32_t r : ratio) hz.push_back(r * b / 10000);
    return hz;
}

// Opens the gate at time 0 and holds one tone. A negative volume means "keep the synth's default",
// and NaN fails the comparison below and does the same, so a test of such volumes has to call
// setVolume itself.
std::vector<int16_t> renderTone(uint16_t divisor, uint64_t untilNs, float volume = -1.0f) {
    SpeakerSynth synth(kRate);
    if (volume >= 0.0f) synth.setVolume(volume);
    synth.change(0, 3, divisor);
    std::vector<int16_t> out;
    synth.renderUntil(untilNs, out);
    return out;
}

// --- measurement -----------------------------------------------------------

void fft(std::vector<std::complex<double>>& a) {
    // The size must be a power of two: both the bit reversal and the doubling of len rely on it.
    const size_t n = a.size();
    // Reorders the input by bit-reversed index, with j counting in reversed binary alongside i.
    // For n = 8, i = 1 gives j = 4 and i = 3 gives j = 6. Swapping only when i < j keeps a pair
    // from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into transforms of len, in place. Both
    // inputs of a butterfly are read into u and v before either is overwritten.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// A 4-term Blackman-Harris window: side lobes 92 dB down, main lobe 4 bins each side.
std::vector<double> windowed(const std::vector<int16_t>& s, size_t from, size_t n) {
    // Reads s[from] up to s[from + n - 1] unchecked, so the caller must have rendered that much.
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) -
                         0.01168 * std::cos(3 * p);
        x[i] = w * s[from + i];
    }
    return x;
}

struct Spectrum {
    double harmonicEnergy = 0;
    double otherEnergy = 0;
    // The sums are energies, hence 10 * log10; magnitudes, as in the second harmonic test, take 20
    // * log10.
    double ratioDb() const { return 10.0 * std::log10(harmonicEnergy / otherEnergy); }
};

// Energy in the bins near a harmonic of f0 (DC counted as the 0th) against all the rest.
Spectrum splitAtHarmonics(const std::vector<int16_t>& s, size_t from, size_t n, double f0) {
    const auto x = windowed(s, from, n);
    std::vector<std::complex<double>> a(x.begin(), x.end());
    fft(a);
    const double binHz = static_cast<double>(kRate) / static_cast<double>(n);
    Spectrum sp;
    // The input is real, so the bins above n / 2 only mirror those below and are left out.
    for (size_t k = 0; k <= n / 2; ++k) {
        const double f = static_cast<double>(k) * binHz;
        // Rounding to harmonic 0 puts any DC offset on the harmonic side. The band of 6 bins,
        // about 8.8 Hz at 32768 samples, leaves room for the window's main lobe of 4 bins each
        // side; a narrower band would count the lobe's skirts as alias energy.
        const double nearest = std::round(f / f0) * f0;
        const double e = std::norm(a[k]);
        (std::fabs(f - nearest) <= 6 * binHz ? sp.harmonicEnergy : sp.otherEnergy) += e;
    }
    return sp;
}

// The windowed spectrum's magnitude at one frequency.
double lineMagnitude(const std::vector<double>& x, double hz) {
    // A single Fourier sum at any frequency, not just at a bin centre. It isn't normalised, so
    // only results from the same window and length can be compared.
    const double w = -2.0 * std::numbers::pi * hz / kRate;
    const std::complex<double> step(std::cos(w), std::sin(w));
    std::complex<double> z(1.0), sum(0.0);
    for (double v : x) {
        sum += v * z;
        z *= step;
    }
    return std::abs(sum);
}

// The frequency of the strongest spectral line, found to a small fraction of a
// bin by searching the windowed spectrum's peak between bins.
double strongestLineHz(const std::vector<int16_t>& s, size_t from, size_t n) {
    const auto x = windowed(s, from, n);
    auto magnitude = [&](double hz) { return lineMagnitude(x, hz); };
    std::vector<std::complex<double>> a(x.begin(), x.end());
    fft(a);
    const double binHz = static_cast<double>(kRate) / static_cast<double>(n);
    // Starting at bin 8 (11.7 Hz) keeps the DC lobe from winning the search. The lowest tone, 18.2
    // Hz, falls near bin 12 and is still found.
    size_t peak = 8;
    for (size_t k = 8; k <= n / 2; ++k)
        if (std::norm(a[k]) > std::norm(a[peak])) peak = k;
    // One bin each side of the strongest bin brackets the true peak. The bracket is well inside
    // the main lobe, so it holds a single maximum, which the search below needs.
    double lo = (static_cast<double>(peak) - 1.0) * binHz, hi = (static_cast<double>(peak) + 1.0) * binHz;
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = hi - golden * (hi - lo), d = lo + golden * (hi - lo);
    double fc = magnitude(c), fd = magnitude(d);
    // Golden section search: the side with the smaller value is cut off and one inner point is
    // reused, so each turn costs one new magnitude. From 2.9 Hz down to 0.0001 Hz takes about 22
    // turns.
    while (hi - lo > 1e-4) {
        if (fc > fd) {
            hi = d, d = c, fd = fc;
            c = hi - golden * (hi - lo), fc = magnitude(c);
        } else {
            lo = c, c = d, fc = fd;
            d = lo + golden * (hi - lo), fd = magnitude(d);
        }
    }
    return (lo + hi) / 2.0;
}

// Zero crossings of the output, in fractional sample positions.
std::vector<double> zeroCrossings(const std::vector<int16_t>& s, size_t from) {
    std::vector<double> at;
    for (size_t i = from; i + 1 < s.size(); ++i) {
        const double a = s[i], b = s[i + 1];
        // Linear interpolation: 3 followed by -1 crosses at i + 0.75. A sample of exactly 0 is
        // counted once, on arrival, and a wave rising out of silence isn't counted at all.
        if ((a > 0 && b <= 0) || (a < 0 && b >= 0))
            at.push_back(static_cast<double>(i) + a / (a - b));
    }
    return at;
}

// The largest step between neighbouring samples, which is how a click shows. The subtraction is
// done in int, so a swing over the full 16-bit range doesn't overflow.
int maxJump(const std::vector<int16_t>& s) {
    int jump = 0;
    for (size_t i = 1; i < s.size(); ++i) jump = std::max(jump, std::abs(s[i] - s[i - 1]));
    return jump;
}

// The widening to int matters for -32768, whose absolute value doesn't fit in int16_t. An empty
// range gives 0.
int peak(const std::vector<int16_t>& s, size_t from = 0) {
    int p = 0;
    for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

// --- tone quality -----------------------------------------------------------

constexpr size_t kSettle = kRate / 4;  // the start's ramp and DC transient are over
// A power of two for fft(), giving bins of 1.46 Hz at 48 kHz.
constexpr size_t kWindow = 32768;
// 950 ms is 45,600 samples, just above the 44,768 that kSettle and kWindow need together.
// Lengthening either one means lengthening this too.
constexpr uint64_t kToneLength = 950 * kMs;

TEST(SpeakerSynth, EveryNoteOfASongIsInTuneAndFreeOfAliases) {
    std::vector<uint16_t> divisors;
    // The division truncates, so the sounding pitch differs from the note asked for. That is why
    // the checks below compare with toneHz(divisor) and not with hz.
    for (uint32_t hz : songNoteHz()) divisors.push_back(static_cast<uint16_t>(1193180 / hz));
    for (uint32_t hz : {1000u, 12000u}) divisors.push_back(static_cast<uint16_t>(1193180 / hz));
    divisors.push_back(0);  // 65,536: 18.2 Hz
    for (uint16_t divisor : divisors) {
        SCOPED_TRACE(::testing::Message() << "divisor " << divisor << " (" << toneHz(divisor) << " Hz)");
        const auto s = renderTone(divisor, kToneLength);
        ASSERT_GE(s.size(), kSettle + kWindow);
        // 0.02 Hz is about a seventieth of a bin, which only the search between bins can resolve.
        EXPECT_NEAR(strongestLineHz(s, kSettle, kWindow), toneHz(divisor), 0.02);
        EXPECT_GE(splitAtHarmonics(s, kSettle, kWindow, toneHz(divisor)).ratioDb(), 40.0);
        EXPECT_GT(peak(s, kSettle), 0.8 * kAmplitude);
    }
}

TEST(SpeakerSynth, A440IsDivisor2711At440Point1Hz) {
    const auto s = renderTone(2711, kToneLength);
    EXPECT_NEAR(strongestLineHz(s, kSettle, kWindow), 440.1, 0.1);
}

// Guards the measurement itself: a plainly sampled square wave must fail it.
TEST(SpeakerSynth, TheAliasMeasurementCatchesAPlainSquareWave) {
    // Divisor 100, 11,931.8 Hz. The third harmonic at 35,795 Hz lies above the 24 kHz limit and
    // folds back to about 12,205 Hz, 273 Hz from the fundamental and so far outside the harmonic
    // band.
    const uint32_t divisor = 1193180 / 11839;
    // Length of a half-wave in samples, about 2.01. Each sample simply takes the sign of the half
    // it falls in, with no band limiting.
    const double half = divisor / 2.0 / 1193180.0 * kRate;
    std::vector<int16_t> plain(kSettle + kWindow);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<int16_t>(std::fmod(static_cast<double>(i) / half, 2.0) < 1.0 ? 16383 : -16383);
    EXPECT_LT(splitAtHarmonics(plain, kSettle, kWindow, toneHz(divisor)).ratioDb(), 40.0);
}

TEST(SpeakerSynth, OddDivisorsKeepTheHighHalfOneCountLonger) {
    // Divisor 301 is high for 151 counts and low for 150: a duty of 151 / 301
    // whose second harmonic stands sin(2 pi / 602) / 2 (-45.6 dB) below the
    // fundamental. An even divisor has none.
    struct Case {
        uint16_t divisor;
        double secondHarmonicDb;
    } cases[] = {{301, -45.6}, {1001, -56.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "divisor " << c.divisor);
        const auto odd = renderTone(c.divisor, kToneLength);
        // The neighbouring even divisor, 302 or 1002, is the control: its halves are equal, so its
        // second harmonic must all but vanish.
        const auto even = renderTone(static_cast<uint16_t>(c.divisor + 1), kToneLength);
        const auto level = [](const std::vector<int16_t>& s, double f0) {
            const auto x = windowed(s, kSettle, kWindow);
            // Both magnitudes come from the same windowed samples, so the missing normalisation
            // cancels out.
            return 20.0 * std::log10(lineMagnitude(x, 2 * f0) / lineMagnitude(x, f0));
        };
        EXPECT_NEAR(level(odd, toneHz(c.divisor)), c.secondHarmonicDb, 0.5);
        EXPECT_LT(level(even, toneHz(c.divisor + 1)), -80.0);
    }
}

// --- gate, silence and edges -------------------------------------------------

TEST(SpeakerSynth, SoundsOnlyWhileBothGateBitsAreSet) {
    struct Case {
        uint8_t gate;
        bool sounds;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {0xFC, false}, {0xFF, true}};
    // Only the two low bits decide: 0xFC has every other bit set and stays silent, while 0xFF
    // sounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gate " << int{c.gate});
        SpeakerSynth synth(kRate);
        synth.change(10 * kMs, c.gate, 2711);
        std::vector<int16_t> out;
        synth.renderUntil(300 * kMs, out);
        if (c.sounds)
            EXPECT_GT(peak(out), 0.8 * kAmplitude);
        else
            EXPECT_EQ(peak(out), 0);
    }
}

TEST(SpeakerSynth, TonesAboveTwentyKilohertzAreSilentNotAliased) {
    // Divisor 59 is 20,223 Hz, just over the limit, and divisor 1 is the full 1.19 MHz clock. The
    // gate is open throughout, so the silence comes from the pitch alone.
    for (uint16_t divisor : {uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{30}, uint16_t{59}}) {
        SCOPED_TRACE(::testing::Message() << "divisor " << divisor);
        EXPECT_EQ(peak(renderTone(divisor, 200 * kMs)), 0);
    }
}

TEST(SpeakerSynth, SilenceAfterTheGateClosesIsExactZero) {
    for (uint16_t divisor : {uint16_t{36157}, uint16_t{2711}, uint16_t{75}}) {
        SCOPED_TRACE(::testing::Message() << "divisor " << divisor);
        SpeakerSynth synth(kRate);
        synth.change(0, 3, divisor);
        synth.change(300 * kMs, 0, divisor);
        std::vector<int16_t> out;
        synth.renderUntil(2 * kSecond, out);
        // Without this check a synth that never sounded would pass the silence test.
        EXPECT_GT(peak(out), 0.8 * kAmplitude);
        // The search starts at 1 s, 700 ms after the gate closes, which leaves time for the output
        // to decay. From there even a leftover offset of one unit fails.
        const auto firstNonZero = std::find_if(out.begin() + kRate, out.end(), [](int16_t v) { return v != 0; });
        EXPECT_EQ(firstNonZero, out.end()) << "at sample " << firstNonZero - out.begin();
    }
}

TEST(SpeakerSynth, OpeningAndClosingTheGateDoNotClick) {
    // The lowest tone, its first edge 27 ms after the gate opens: the gate is
    // open for 10 ms in between, so every jump seen is the gate's own.
    SpeakerSynth synth(kRate);
    synth.change(100 * kMs, 3, 65535);
    // Clearing one of the two gate bits is enough to close it.
    synth.change(110 * kMs, 1, 65535);
    std::vector<int16_t> out;
    synth.renderUntil(400 * kMs, out);
    EXPECT_GT(peak(out), 0.8 * kAmplitude);
    // At under 3% of the amplitude per sample, reaching 80% has to take at least 27 samples, so
    // the gate must ramp and not step.
    EXPECT_LT(maxJump(out), 0.03 * kAmplitude);
}

TEST(SpeakerSynth, ANewDivisorChangesThePitchFromThatMomentWithTheWaveUnbroken) {
    // Divisor 20,000 gives half-waves of 10,000 counts; halfway through the
    // twelfth the divisor becomes 10,000, so the wave crosses zero half a new
    // half-wave later and then every new half-wave.
    const double h1 = 10000.0 * kRate / 1193180.0, h2 = h1 / 2.0;
    // About 96.4 ms, 5,000 counts into the twelfth half-wave.
    const uint64_t changeNs = static_cast<uint64_t>(std::llround(11.5 * 10000.0 * 1e9 / 1193180.0));
    SpeakerSynth synth(kRate);
    synth.change(0, 3, 20000);
    synth.change(changeNs, 3, 10000);
    std::vector<int16_t> out;
    synth.renderUntil(300 * kMs, out);
    // The edges come out this many samples after their nominal time, so each expected position is
    // shifted by it.
    const double lag = SpeakerSynth::kLatencySamples;
    std::vector<double> expected;
    // Counting starts at 1 because the rise out of silence at time 0 is no zero crossing.
    for (int k = 1; k <= 11; ++k) expected.push_back(k * h1 + lag);
    // The fraction of the half-wave already passed is kept: half of 10,000 counts remaining
    // becomes half of 5,000. The first new edge thus comes about 100.6 samples after the change,
    // the next ones 201.1 apart.
    for (int k = 0; k < 8; ++k) expected.push_back(11.5 * h1 + (0.5 + k) * h2 + lag);
    const auto crossings = zeroCrossings(out, 0);
    ASSERT_GE(crossings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(crossings[i], expected[i], 1.0) << "edge " << i;
    // No jump at the change itself: between edges the wave holds its level.
    const size_t at = static_cast<size_t>(11.5 * h1 + lag);
    // 40 samples each side stay clear of the edges, the nearest being about 201 samples before and
    // 101 after.
    std::vector<int16_t> around(out.begin() + static_cast<long>(at) - 40, out.begin() + static_cast<long>(at) + 40);
    EXPECT_LT(maxJump(around), 0.01 * kAmplitude);
}

// --- time and streaming ---------------------------------------------------------

TEST(SpeakerSynth, SampleTimesAreExactIntegerFractionsOfASecond) {
    // The expected count is of samples at times strictly before ns, that is ns * rate / 1e9
    // rounded up. In the last two cases the product no longer fits in 64 bits, and a double
    // couldn't hold it to the unit.
    struct Case {
        uint64_t ns;
        uint32_t rate;
        uint64_t samples;
    } cases[] = {
        {0, 48000, 0},
        {1, 48000, 1},
        {20833, 48000, 1},  // sample 1 is at 20,833.3 ns
        {20834, 48000, 2},
        {kSecond, 44100, 44100},
        {kSecond + 1, 44100, 44101},
        {36'000 * kSecond + 7, 48000, 1'728'000'001},     // ten hours on
        {400'000 * kSecond + 1, 384000, 153'600'000'001},
        {std::numeric_limits<uint64_t>::max(), 48000, 885'443'715'538'059},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ns << " ns at " << c.rate);
        EXPECT_EQ(SpeakerSynth::samplesBefore(c.ns, c.rate), c.samples);
    }
}

TEST(SpeakerSynth, TheSoundStartsAtTheFirstSampleAtOrAfterTheChange) {
    for (uint32_t rate : {48000u, 44100u}) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz");
        SpeakerSynth synth(rate);
        synth.change(kSecond / 2 + 1, 3, 2711);
        std::vector<int16_t> out;
        synth.renderUntil(kSecond, out);
        ASSERT_EQ(out.size(), rate);
        const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
        // Sample rate / 2 falls exactly on the half second, 1 ns before the change, so the first
        // sample to sound is the next one.
        EXPECT_EQ(first - out.begin(), rate / 2 + 1);
    }
}

struct Change {
    uint64_t ns;
    uint8_t gate;
    uint16_t divisor;
};

// A busy tune: a note every few ms to 60 ms, mostly sounding, across the whole
// range, with the occasional tiny divisor, divisor 0 and gate-only toggles.
std::vector<Change> busyTune(uint64_t untilNs) {
    const auto notes = songNoteHz();
    std::vector<Change> changes;
    // A fixed seed and arithmetic that wraps at 32 bits give the same tune on every run, so a
    // failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (uint64_t t = 0; t < untilNs; t += 3 * kMs + next() % (57 * kMs)) {
        const uint32_t r = next();
        uint16_t divisor = static_cast<uint16_t>(1193180 / notes[r % notes.size()]);
        if (r % 97 == 0) divisor = 0;
        // Divisor 7 is about 170 kHz, which is silent though the gate may be open. It wins over
        // divisor 0 when both tests hold.
        if (r % 89 == 0) divisor = 7;
        // About one change in five gets a gate of 0, 1 or 2, all of them closed; the rest get 3.
        changes.push_back({t, static_cast<uint8_t>((r >> 8) % 5 == 0 ? (r >> 12) % 3 : 3), divisor});
    }
    return changes;
}

TEST(SpeakerSynth, SameChangesGiveSameSamplesHoweverTheRenderIsChunked) {
    const uint64_t until = 3 * kSecond;
    const auto changes = busyTune(until);

    SpeakerSynth whole(kRate);
    for (const auto& c : changes) whole.change(c.ns, c.gate, c.divisor);
    std::vector<int16_t> expected;
    whole.renderUntil(until, expected);
    ASSERT_EQ(expected.size(), 3 * kRate);

    struct Chunking {
        const char* name;
        uint64_t (*step)(uint64_t index);
    } chunkings[] = {
        {"per refresh", [](uint64_t k) -> uint64_t { return (k + 1) * 359200ull * 1000 / 25175; }},
        {"sub-sample", [](uint64_t k) -> uint64_t { return (k + 1) * 7919; }},
        {"uneven", [](uint64_t k) -> uint64_t { return (k + 1) * (k + 1) * 3 * kMs + k * 1237; }},
    };
    for (const auto& chunking : chunkings) {
        SCOPED_TRACE(chunking.name);
        SpeakerSynth chunked(kRate);
        std::vector<int16_t> got;
        size_t given = 0;
        for (uint64_t k = 0;; ++k) {
            // A step function has to grow with k until it reaches the end, or the loop wouldn't
            // finish. The min makes the last chunk stop exactly there.
            const uint64_t to = std::min(until, chunking.step(k));
            // As a front end would: the changes before the chunk's end, then the chunk.
            while (given < changes.size() && changes[given].ns < to) {
                // A change at exactly the chunk's end is left for the next chunk, just as a sample
                // at that time is.
                chunked.change(changes[given].ns, changes[given].gate, changes[given].divisor);
                ++given;
            }
            chunked.renderUntil(to, got);
            if (to == until) break;
        }
        ASSERT_EQ(got.size(), expected.size());
        // Equality is exact: no rounding may depend on where the chunks are cut.
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(chunked.samplesRendered(), expected.size());
    }
}

TEST(SpeakerSynth, LateOrOutOfOrderChangesTakeEffectAtTheEarliestPossibleTime) {
    SpeakerSynth synth(kRate);
    std::vector<int16_t> out;
    synth.renderUntil(kSecond, out);
    synth.change(kSecond / 2, 3, 2711);  // already rendered: sounds from 1 s on
    synth.change(kSecond + 200 * kMs, 0, 2711);
    // Order of calls wins over order of times: this opening is moved to 1.2 s and still follows
    // the closing, so the gate ends up open.
    synth.change(kSecond + 100 * kMs, 3, 2711);  // before the last change: taken at 1.2 s
    synth.renderUntil(kSecond / 2, out);      // behind the render: nothing
    EXPECT_EQ(out.size(), kRate);
    synth.renderUntil(2 * kSecond, out);
    ASSERT_EQ(out.size(), 2 * kRate);
    EXPECT_EQ(peak(std::vector<int16_t>(out.begin(), out.begin() + kRate)), 0);
    // Sample 48,000 lies at exactly 1 s, the first one not yet rendered, and the late change must
    // already be heard in it.
    EXPECT_NE(out[kRate], 0);
    // Sounding on through 1.2 s: the gate was opened again at the moment it closed.
    EXPECT_GT(peak(std::vector<int16_t>(out.begin() + kRate * 3 / 2, out.end())), 0.8 * kAmplitude);
}

TEST(SpeakerSynth, VolumeScalesTheWaveAndIsClampedToFullScale) {
    const int half = peak(renderTone(36157, 500 * kMs, 0.5f), kSettle);
    struct Case {
        float volume;
        double relative;
    } cases[] = {{0.25f, 0.5}, {0.0f, 0.0}, {-1.0f, 0.0}, {std::nanf(""), 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume);
        // Built here and not through renderTone, which would read -1 and NaN as "keep the default"
        // and never pass them on.
        SpeakerSynth synth(kRate);
        synth.setVolume(c.volume);
        synth.change(0, 3, 36157);
        std::vector<int16_t> out;
        synth.renderUntil(500 * kMs, out);
        // The extra unit allows for rounding to whole samples.
        EXPECT_NEAR(peak(out, kSettle), c.relative * half, 0.01 * half + 1);
    }
    // Full scale and beyond: the band-limited wave overshoots and is clipped, not wrapped.
    for (float volume : {1.0f, 7.0f}) {
        const auto s = renderTone(75, 300 * kMs, volume);
        EXPECT_GT(*std::max_element(s.begin(), s.end()), 30000);
        EXPECT_LT(*std::min_element(s.begin(), s.end()), -30000);
    }
}

TEST(SpeakerSynth, RejectsUnusableSampleRates) {
    EXPECT_THROW(SpeakerSynth(0), std::invalid_argument);
    EXPECT_THROW(SpeakerSynth(1000), std::invalid_argument);
    // The accepted rates tried are 8,000 and 384,000 and the refused ones 0 and 1,000; where
    // between 1,000 and 8,000 the limit lies is left open.
    EXPECT_NO_THROW(SpeakerSynth(8000));
    EXPECT_NO_THROW(SpeakerSynth(384000));
}

}  // namespace
}  // namespace pc
