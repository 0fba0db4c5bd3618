// Draws the built-in picture, "Moonlight Bridge": a night sky over a lake,
// a large moon, two ranges of mountains and a suspension bridge whose running
// lights chase along its deck and cables, mirrored in the water.
//
// Writes a C++ source holding the picture block (10-byte zero header, 768
// bytes of 6-bit palette, 320 x 200 pixels) and the exit banner, and on
// request two preview images (binary PPM): the picture through its palette,
// and the same with the chaser colours 245-252 rotated by two places.
//
// Usage: picture_gen BANNER.txt OUT.cpp [PREVIEW.ppm PREVIEW_ROTATED.ppm]
//
// Only the standard library; the output is the same on every run: noise
// comes from an integer hash with fixed seeds, and the float math uses only
// +, -, *, / and sqrt, which IEEE arithmetic rounds the same everywhere.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kBannerLength = 33;

// Palette plan. Entries 1-15 are plain solid colours for script authors; the
// ramps are contiguous so that a colour run over them gives a clean gradient.
constexpr int kGold = 16;        // 40 entries: ember red to white-hot gold
constexpr int kGoldCount = 40;
constexpr int kSky = 56;         // 64 entries: zenith navy to horizon rose
constexpr int kSkyCount = 64;
constexpr int kMoon = 120;       // 32 entries: shadowed grey to lit cream
constexpr int kMoonCount = 32;
constexpr int kRidge = 152;      // 32 entries: near-black violet to hazy lilac
constexpr int kRidgeCount = 32;
constexpr int kWater = 184;      // 48 entries: bright horizon glint to deep water
constexpr int kWaterCount = 48;
constexpr int kSteel = 232;      // 8 entries: bridge silhouette shades
constexpr int kSteelCount = 8;
constexpr int kBeacon = 240;     // tower warning light, and its dim reflection
constexpr int kBeaconDim = 241;
constexpr int kChaserFirst = 245;  // 245-248 lit bulb, 249-252 dark bulb
constexpr int kStarWhite = 253;
constexpr int kStarBlue = 254;
constexpr int kStarWarm = 255;

constexpr int kHorizon = 138;  // first row of water

struct Rgb {
    double r, g, b;
};

struct Stop {
    double at;
    Rgb colour;
};

std::array<std::array<uint8_t, 3>, 256> palette{};
std::array<std::array<uint8_t, kWidth>, kHeight> pixels{};

uint8_t level(double v) {
    return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 63.0));
}

void setEntry(int index, Rgb c) { palette[index] = {level(c.r), level(c.g), level(c.b)}; }

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Fills `count` entries from `first` along a piecewise-linear run of stops.
void fillRamp(int first, int count, const std::vector<Stop>& stops) {
    for (int i = 0; i < count; ++i) {
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
        size_t s = 0;
        while (s + 2 < stops.size() && t > stops[s + 1].at) ++s;
        const double span = stops[s + 1].at - stops[s].at;
        const double u = std::clamp((t - stops[s].at) / span, 0.0, 1.0);
        setEntry(first + i, mix(stops[s].colour, stops[s + 1].colour, u));
    }
}

void buildPalette() {
    // Entry 0 stays black: the screen background and the colour exits sweep with.
    constexpr Rgb kSolid[15] = {{0, 0, 42},  {0, 42, 0},  {0, 42, 42},  {42, 0, 0},  {42, 0, 42},
                                {42, 21, 0}, {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21},
                                {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 15; ++i) setEntry(1 + i, kSolid[i]);

    fillRamp(kGold, kGoldCount,
             {{0.0, {12, 0, 2}}, {0.3, {46, 8, 4}}, {0.6, {63, 36, 6}}, {0.85, {63, 56, 24}},
              {1.0, {63, 63, 58}}});
    fillRamp(kSky, kSkyCount,
             {{0.0, {1, 1, 7}}, {0.35, {5, 4, 19}}, {0.62, {16, 7, 29}}, {0.84, {34, 11, 33}},
              {1.0, {54, 24, 32}}});
    fillRamp(kMoon, kMoonCount,
             {{0.0, {13, 12, 22}}, {0.45, {36, 35, 40}}, {0.8, {55, 54, 50}}, {1.0, {63, 62, 54}}});
    fillRamp(kRidge, kRidgeCount,
             {{0.0, {1, 0, 4}}, {0.4, {5, 3, 12}}, {0.75, {14, 8, 24}}, {1.0, {30, 16, 35}}});
    fillRamp(kWater, kWaterCount,
             {{0.0, {40, 18, 28}}, {0.18, {24, 9, 26}}, {0.5, {8, 5, 19}}, {1.0, {1, 1, 6}}});
    fillRamp(kSteel, kSteelCount, {{0.0, {0, 0, 2}}, {1.0, {10, 7, 16}}});
    setEntry(kBeacon, {63, 12, 8});
    setEntry(kBeaconDim, {34, 6, 10});
    for (int i = 0; i < 4; ++i) {
        setEntry(kChaserFirst + i, {63, 54, 22});     // a lit bulb
        setEntry(kChaserFirst + 4 + i, {24, 12, 10});  // a dark bulb, still faintly warm
    }
    setEntry(242, {6, 3, 12});
    setEntry(243, {38, 44, 63});
    setEntry(244, {63, 40, 16});
    setEntry(kStarWhite, {63, 63, 63});
    setEntry(kStarBlue, {44, 50, 63});
    setEntry(kStarWarm, {63, 56, 42});
}

// --- noise -----------------------------------------------------------------

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
                 static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double unit(int32_t x, int32_t y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / 16777215.0; }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

double noise1(double x, uint32_t seed) {
    const double fx = std::floor(x);
    const auto ix = static_cast<int32_t>(fx);
    const double t = smooth(x - fx);
    return unit(ix, 0, seed) + (unit(ix + 1, 0, seed) - unit(ix, 0, seed)) * t;
}

double noise2(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = unit(ix, iy, seed), b = unit(ix + 1, iy, seed);
    const double c = unit(ix, iy + 1, seed), d = unit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Ridged fractal: sharp crests, soft valleys.
double ridge(double x, uint32_t seed) {
    double sum = 0, amp = 1, freq = 1, norm = 0;
    for (int o = 0; o < 5; ++o) {
        const double n = 1.0 - std::fabs(noise1(x * freq, seed + static_cast<uint32_t>(o)) * 2.0 - 1.0);
        sum += n * n * amp;
        norm += amp;
        amp *= 0.5;
        freq *= 2.03;
    }
    return sum / norm;
}

// --- dithering -------------------------------------------------------------

constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

double threshold(int x, int y) { return (kBayer[y & 7][x & 7] + 0.5) / 64.0; }

// The ramp entry for a value 0..1, ordered-dithered between neighbours.
uint8_t shade(int first, int count, double v, int x, int y) {
    const double p = std::clamp(v, 0.0, 1.0) * (count - 1);
    const double base = std::floor(p);
    int i = static_cast<int>(base) + (p - base > threshold(x, y) ? 1 : 0);
    i = std::clamp(i, 0, count - 1);
    return static_cast<uint8_t>(first + i);
}

// True where a shape of fractional coverage c owns the pixel.
bool covers(double c, int x, int y) { return c > threshold(x, y); }

void put(int x, int y, int colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y][x] = static_cast<uint8_t>(colour);
}

// --- scene -----------------------------------------------------------------

constexpr double kMoonX = 236.0, kMoonY = 44.0, kMoonR = 29.0;

double skyValue(int y) { return static_cast<double>(y) / (kHorizon - 1); }

struct Crater {
    double x, y, r, depth;
};

// Brightness 0..1 of the moon's face at a point inside the disc.
double moonFace(double px, double py) {
    const double nx = (px - kMoonX) / kMoonR, ny = (py - kMoonY) / kMoonR;
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    // Lit from the upper left, a little in front.
    const double lit = std::max(0.0, -0.55 * nx - 0.35 * ny + 0.76 * nz);
    double v = 0.25 + 0.75 * lit;
    // Dark seas: large soft blotches.
    const double sea = noise2(px * 0.09 + 3.1, py * 0.09 + 7.7, 11) * 0.65 +
                       noise2(px * 0.2, py * 0.2, 12) * 0.35;
    if (sea > 0.55) v -= (sea - 0.55) * 0.9;
    static const Crater craters[] = {{224, 34, 5.0, 0.22}, {246, 56, 6.5, 0.2}, {252, 36, 3.5, 0.18},
                                     {230, 58, 3.0, 0.18}, {218, 47, 2.5, 0.15}, {242, 26, 2.5, 0.16},
                                     {257, 49, 2.2, 0.14}, {236, 45, 1.8, 0.12}};
    for (const Crater& c : craters) {
        const double dx = px - c.x, dy = py - c.y;
        const double d = std::sqrt(dx * dx + dy * dy) / c.r;
        if (d < 1.0) {
            v -= c.depth * (1.0 - d * d);
            // Lit inner wall facing the light, on the far side of the bowl.
            if (d > 0.55 && dx * -0.55 + dy * -0.35 < 0) v += c.depth * 0.9 * (d - 0.55) / 0.45;
        } else if (d < 1.3) {
            v += c.depth * 0.35 * (1.3 - d) / 0.3;  // raised rim
        }
    }
    return v;
}

double farRidge(double x) { return 84.0 + (1.0 - ridge(x / 70.0 + 2.0, 101)) * 50.0; }
double nearRidge(double x) {
    // The near range climbs out of the water on the left and falls away to the right.
    const double fall = x / kWidth;
    return 106.0 + fall * fall * 30.0 + (1.0 - ridge(x / 45.0 + 9.0, 202)) * 22.0;
}

// The bridge: two towers, a deck near the water and a main cable that hangs
// between the tower tops and runs down to the banks.
constexpr int kDeckY = 129;
constexpr int kTowerA = 92, kTowerB = 212, kTowerTop = 90;

double cableY(double x) {
    if (x < kTowerA) {  // side span from the left bank
        const double t = (kTowerA - x) / kTowerA;
        return kTowerTop + (kDeckY - 2 - kTowerTop) * (1.0 - (1.0 - t) * (1.0 - t)) * 0.95;
    }
    if (x > kTowerB) {
        const double t = (x - kTowerB) / (kWidth - kTowerB);
        return kTowerTop + (kDeckY - 2 - kTowerTop) * (1.0 - (1.0 - t) * (1.0 - t)) * 0.95;
    }
    const double mid = (kTowerA + kTowerB) / 2.0, half = (kTowerB - kTowerA) / 2.0;
    const double u = (x - mid) / half;
    return kTowerTop + (kDeckY - 4 - kTowerTop) * (1.0 - u * u);
}

void drawSky() {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double v = skyValue(y);
            const double dx = x - kMoonX, dy = y - kMoonY;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A faint veil of light round the moon.
            if (d < kMoonR * 2.6) {
                const double t = 1.0 - d / (kMoonR * 2.6);
                v += t * t * 0.18;
            }
            pixels[y][x] = shade(kSky, kSkyCount, v, x, y);
        }
    // Stars, thinning toward the horizon glow; a few bright ones with a cross.
    for (int y = 0; y < kHorizon - 20; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - kMoonX, dy = y - kMoonY;
            if (dx * dx + dy * dy < (kMoonR + 18) * (kMoonR + 18)) continue;
            const uint32_t h = hash(x, y, 7);
            const double chance = 0.012 * (1.0 - static_cast<double>(y) / (kHorizon - 20));
            if ((h & 0xFFFF) / 65536.0 >= chance) continue;
            const uint32_t kind = (h >> 16) % 16;
            if (kind == 0 && y > 2 && x > 2 && x < kWidth - 3) {
                put(x, y, kStarWhite);
                put(x - 1, y, kMoon + 14);
                put(x + 1, y, kMoon + 14);
                put(x, y - 1, kMoon + 14);
                put(x, y + 1, kMoon + 14);
            } else if (kind < 4) {
                put(x, y, kind == 1 ? kStarBlue : kind == 2 ? kStarWarm : kStarWhite);
            } else {
                put(x, y, kMoon + 4 + static_cast<int>((h >> 20) % 10));
            }
        }
}

void drawMoon() {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x + 0.5 - kMoonX, dy = y + 0.5 - kMoonY;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double coverage = std::clamp(kMoonR + 0.5 - d, 0.0, 1.0);
            if (coverage <= 0.0 || !covers(coverage, x, y)) continue;
            pixels[y][x] = shade(kMoon, kMoonCount, moonFace(x + 0.5, y + 0.5), x, y);
        }
}

// Thin bands of cloud drifting across the lower half of the moon.
double cloudDensity(int x, int y) {
    double band = 0;
    for (const auto& [centre, width] : {std::pair{62.0, 8.0}, std::pair{79.0, 5.0}, std::pair{33.0, 4.0}}) {
        const double t = (y - centre) / width;
        band = std::max(band, 1.0 - t * t);
    }
    if (band <= 0) return 0;
    const double n = noise2(x * 0.03, y * 0.15, 21) * 0.65 + noise2(x * 0.09, y * 0.3, 22) * 0.35;
    return std::sqrt(band) * n * 1.25;
}

void drawClouds() {
    constexpr double kEdge = 0.45;
    for (int y = 26; y < 86; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = cloudDensity(x, y);
            if (d < kEdge) continue;
            const double dx = x + 0.5 - kMoonX, dy = y + 0.5 - kMoonY;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double glow = std::max(0.0, 1.0 - r / 130.0);
            const bool rim = cloudDensity(x, y - 1) < kEdge;
            const double thick = std::min(1.0, (d - kEdge) / 0.3);
            if (r < kMoonR) {
                // A thin veil: the face shows through, dimmed where the cloud is thick.
                pixels[y][x] = shade(kMoon, kMoonCount, moonFace(x + 0.5, y + 0.5) * (0.85 - thick * 0.3), x, y);
            } else if (rim && glow > 0.3) {
                pixels[y][x] = shade(kMoon, kMoonCount, glow * 0.55, x, y);  // silvered upper edge
            } else {
                // Lit from above by the moon, fading into the sky at the bottom.
                pixels[y][x] = shade(kSky, kSkyCount, skyValue(y) + 0.1 + glow * 0.25 - thick * 0.06, x, y);
            }
        }
}

void drawMountains() {
    for (int x = 0; x < kWidth; ++x) {
        const double top = farRidge(x);
        const double slope = (farRidge(x + 2.0) - farRidge(x - 2.0)) / 4.0;  // > 0: falls to the right
        const int first = static_cast<int>(std::floor(top));
        for (int y = first; y < kHorizon; ++y) {
            if (y == first && !covers(1.0 - (top - first), x, y)) continue;
            const double depth = y - top;
            // Haze thickens toward the water; slopes facing the moon catch its light.
            double v = 0.42 + 0.5 * (y - 84.0) / (kHorizon - 84.0);
            v += std::clamp(-slope * 0.35, -0.18, 0.3) * std::max(0.0, 1.0 - depth / 28.0);
            v += (noise2(x * 0.25, y * 0.06, 61) - 0.5) * 0.12;  // gullies
            pixels[y][x] = shade(kRidge, kRidgeCount, v, x, y);
        }
    }
    for (int x = 0; x < kWidth; ++x) {
        const double top = nearRidge(x);
        const double slope = (nearRidge(x + 2.0) - nearRidge(x - 2.0)) / 4.0;
        const int first = static_cast<int>(std::floor(top));
        for (int y = first; y < kHorizon; ++y) {
            if (y == first && !covers(1.0 - (top - first), x, y)) continue;
            const double depth = y - top;
            double v = 0.04 + 0.18 * (y - 106.0) / (kHorizon - 106.0);
            v += std::clamp(-slope * 0.3, -0.04, 0.2) * std::max(0.0, 1.0 - depth / 10.0);
            pixels[y][x] = shade(kRidge, kRidgeCount, v, x, y);
        }
    }
}

// Chaser bulbs get colours 245, 246, ..., 252 in turn along their path, so
// that the upward rotation of that range makes the lit group run along it.
int chaser(int bulb) { return kChaserFirst + ((bulb % 8) + 8) % 8; }

void drawBridge() {
    // Suspenders from the main cable down to the deck.
    for (int x = 4; x < kWidth; x += 6) {
        if (std::abs(x - kTowerA) < 4 || std::abs(x - kTowerB) < 4) continue;
        for (int y = static_cast<int>(cableY(x)) + 1; y < kDeckY; ++y)
            if (((x + y) & 1) == 0) put(x, y, kSteel + 3);
    }
    // Towers: two legs joined by cross-beams, with a warning light on top.
    for (int tower : {kTowerA, kTowerB}) {
        for (int y = kTowerTop - 2; y < kHorizon; ++y) {
            for (int dx = -4; dx <= 4; ++dx) {
                const bool leg = std::abs(dx) >= 2 && std::abs(dx) <= 3;
                const bool beam = (y == kTowerTop + 2 || y == kTowerTop + 16 || y == kTowerTop + 30) && std::abs(dx) <= 3;
                if (leg || beam || (y < kTowerTop + 2 && std::abs(dx) <= 3))
                    put(tower + dx, y, dx > 0 ? kSteel + 4 : kSteel + 1);
            }
        }
        put(tower, kTowerTop - 3, kBeacon);
        put(tower, kTowerTop - 4, kBeaconDim);
    }
    // Main cable, anti-aliased by dithering between its two nearest rows.
    for (int x = 0; x < kWidth; ++x) {
        const double cy = cableY(x + 0.5);
        const int y0 = static_cast<int>(std::floor(cy));
        const double f = cy - y0;
        put(x, y0, covers(1.0 - f, x, y0) ? kSteel + 5 : kSteel + 2);
        put(x, y0 + 1, covers(f, x, y0 + 1) ? kSteel + 5 : kSteel + 2);
    }
    // Deck: a dark girder with a lighter top edge.
    for (int x = 0; x < kWidth; ++x) {
        put(x, kDeckY, kSteel + 6);
        put(x, kDeckY + 1, kSteel + 2);
        put(x, kDeckY + 2, kSteel);
        put(x, kDeckY + 3, ((x / 3) & 1) ? kSteel : kSteel + 1);
    }
    // Running lights: a bulb every 3 pixels along the deck, left to right...
    for (int x = 1, bulb = 0; x < kWidth; x += 3, ++bulb) put(x, kDeckY - 1, chaser(bulb));
    // ...and along the cable, spaced by arc length so they run at an even pace.
    double travelled = 0;
    int bulb = 0;
    for (int x = 0; x < kWidth; ++x) {
        const double dy = cableY(x + 1.0) - cableY(x);
        travelled += std::sqrt(1.0 + dy * dy);
        if (travelled >= 4.0) {
            travelled -= 4.0;
            put(x, static_cast<int>(std::floor(cableY(x + 0.5))) - 1, chaser(bulb++));
        }
    }
}

void drawWater() {
    const std::array<std::array<uint8_t, kWidth>, kHeight> above = pixels;
    for (int y = kHorizon; y < kHeight; ++y) {
        const double depth = static_cast<double>(y - kHorizon) / (kHeight - 1 - kHorizon);
        for (int x = 0; x < kWidth; ++x) {
            // Ripples: a wobble of the mirrored row and column that grows with nearness.
            const double wob = noise2(x * 0.05, y * 0.7, 31) - 0.5;
            const int mx = std::clamp(x + static_cast<int>(wob * (2.0 + depth * 8.0)), 0, kWidth - 1);
            const int my = 2 * kHorizon - 1 - y - static_cast<int>(noise2(x * 0.08, y * 0.5, 32) * 2.0);
            double v = 0.02 + depth * 0.95 + (noise2(x * 0.04, y * 0.9, 33) - 0.5) * 0.18;
            if (noise2(x * 0.12, y * 1.3, 35) > 0.82) v -= 0.22;  // glints of sky on ripple crests
            uint8_t colour = shade(kWater, kWaterCount, v, x, y);
            if (my >= 0 && my < kHorizon) {
                const uint8_t src = above[my][mx];
                if (src >= kRidge && src < kRidge + kRidgeCount) {
                    // Mountains mirror as darker shapes.
                    colour = shade(kRidge, kRidgeCount, (src - kRidge) / (kRidgeCount - 1.0) * 0.55, x, y);
                } else if (src >= kSteel && src < kSteel + kSteelCount) {
                    colour = static_cast<uint8_t>(kSteel + (src - kSteel) / 2);
                } else if (src >= kChaserFirst && src < kChaserFirst + 8) {
                    colour = src;  // the lights run in the water too
                } else if (src == kBeacon || src == kBeaconDim) {
                    colour = kBeaconDim;
                }
            }
            // The moon's glitter path: broken streaks that widen toward us.
            const double half = 5.0 + depth * 26.0;
            const double off = std::fabs(x + 0.5 - kMoonX) / half;
            if (off < 1.0) {
                const double streak = noise2(x * (0.22 - depth * 0.12), y * 1.1, 34);
                const double keep = (1.0 - off * off) * (0.9 - depth * 0.35);
                if (streak < keep * 0.75)
                    colour = shade(kMoon, kMoonCount, 0.45 + (1.0 - off) * 0.55 - depth * 0.3, x, y);
            }
            pixels[y][x] = colour;
        }
    }
    // The lights' reflections stretch downward as shimmering streaks.
    for (int x = 0; x < kWidth; ++x) {
        const uint8_t light = above[kDeckY - 1][x];
        if (light < kChaserFirst || light >= kChaserFirst + 8) continue;
        const int mirror = 2 * kHorizon - kDeckY;
        const int length = 6 + static_cast<int>(unit(x, 0, 41) * 16.0);
        for (int y = mirror - length / 3; y < mirror + length && y < kHeight; ++y)
            if (noise2(x * 0.5, y * 0.8, 42) < 0.62 - std::abs(y - mirror) * 0.025) put(x, y, light);
    }
}

void drawPicture() {
    drawSky();
    drawMoon();
    drawClouds();
    drawMountains();
    drawBridge();
    drawWater();
}

// --- output ----------------------------------------------------------------

std::vector<uint8_t> pictureBlock() {
    std::vector<uint8_t> block(10, 0);
    for (const auto& e : palette) block.insert(block.end(), e.begin(), e.end());
    for (const auto& row : pixels) block.insert(block.end(), row.begin(), row.end());
    return block;
}

bool writePreview(const std::string& path, int rotation) {
    auto shown = palette;
    for (int k = 0; k < 8; ++k) shown[kChaserFirst + (k + rotation) % 8] = palette[kChaserFirst + k];
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    for (const auto& row : pixels)
        for (uint8_t c : row)
            for (uint8_t v : shown[c]) out.put(static_cast<char>((v << 2) | (v >> 4)));
    return static_cast<bool>(out);
}

bool readBanner(const std::string& path, std::string& banner) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot read the banner\n";
        return false;
    }
    banner.assign(std::istreambuf_iterator<char>(in), {});
    if (!banner.empty() && banner.back() == '\n') banner.pop_back();
    if (!banner.empty() && banner.back() == '\r') banner.pop_back();
    if (banner.size() != kBannerLength) {
        std::cerr << path << ": the banner must be " << kBannerLength << " characters on one line, not "
                  << banner.size() << "\n";
        return false;
    }
    for (char c : banner)
        if (c < 0x20 || c > 0x7E) {
            std::cerr << path << ": the banner must hold printable ASCII characters only\n";
            return false;
        }
    return true;
}

void writeBytes(std::ostream& out, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << static_cast<int>(bytes[i]) << ',';
        if (i % 24 == 23) out << '\n';
    }
    out << '\n';
}

bool writeSource(const std::string& path, const std::vector<uint8_t>& block, const std::string& banner) {
    std::ostringstream out;
    out << "// Generated by picture_gen from assets/picture and assets/banner.txt; do not edit.\n"
        << "#include <array>\n#include <cstdint>\n#include <span>\n\n"
        << "namespace intro::assets::generated {\nnamespace {\n"
        << "const std::array<uint8_t, " << block.size() << "> kPictureBlock = {\n";
    writeBytes(out, block);
    out << "};\nconst std::array<uint8_t, " << banner.size() << "> kBanner = {\n";
    writeBytes(out, std::vector<uint8_t>(banner.begin(), banner.end()));
    out << "};\n}  // namespace\n\n"
        << "std::span<const uint8_t> pictureBlock() { return kPictureBlock; }\n"
        << "std::span<const uint8_t> banner() { return kBanner; }\n\n"
        << "}  // namespace intro::assets::generated\n";
    std::ofstream file(path, std::ios::binary);
    file << out.str();
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: picture_gen BANNER.txt OUT.cpp [PREVIEW.ppm PREVIEW_ROTATED.ppm]\n";
        return 2;
    }
    std::string banner;
    if (!readBanner(argv[1], banner)) return 1;
    buildPalette();
    drawPicture();
    const std::vector<uint8_t> block = pictureBlock();
    if (!writeSource(argv[2], block, banner)) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    if (argc == 5 && !(writePreview(argv[3], 0) && writePreview(argv[4], 2))) {
        std::cerr << "cannot write the previews\n";
        return 1;
    }
    return 0;
}
