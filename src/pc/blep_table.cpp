#include "pc/blep_table.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace pc {
namespace {

// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    const double quarterSquare = x * x / 4.0;
    for (int k = 1; k < 200 && term > sum * 1e-17; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
    }
    return sum;
}

// The windowed-sinc impulse response at u samples from its centre.
double impulse(double u) {
    constexpr double half = BlepTable::kTaps / 2.0;
    if (std::fabs(u) >= half) return 0.0;
    const double band = 2.0 * BlepTable::kCutoff;
    const double x = std::numbers::pi * band * u;
    const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
    const double r = u / half;
    const double window =
        besselI0(BlepTable::kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(BlepTable::kKaiserBeta);
    return band * sinc * window;
}

std::unique_ptr<BlepTable> build() {
    constexpr int taps = BlepTable::kTaps;
    constexpr int phases = BlepTable::kPhases;
    // The step response is the running integral of the impulse response, taken
    // by Simpson's rule over a grid 16 times finer than the tabulated positions.
    constexpr int fine = 16;
    constexpr int perSample = phases * fine;
    constexpr int points = taps * perSample;
    const double h = 1.0 / perSample;
    std::vector<double> integral(points + 1, 0.0);
    for (int i = 0; i < points; ++i) {
        const double a = -taps / 2.0 + i * h;
        const double area = h / 6.0 * (impulse(a) + 4.0 * impulse(a + h / 2.0) + impulse(a + h));
        integral[i + 1] = integral[i] + area;
    }
    const double total = integral[points];

    auto table = std::make_unique<BlepTable>();
    for (int p = 0; p <= phases; ++p) {
        for (int j = 0; j < taps; ++j) {
            // Position j + p / phases from the start of the response.
            const int index = j * perSample + p * fine;
            const double v = index >= points ? 1.0 : integral[index] / total;
            table->value[p][j] = static_cast<float>(v);
        }
    }
    for (int p = 0; p < phases; ++p)
        for (int j = 0; j < taps; ++j)
            table->slope[p][j] = table->value[p + 1][j] - table->value[p][j];
    return table;
}

}  // namespace

const BlepTable& blepTable() {
    static const std::unique_ptr<BlepTable> table = build();
    return *table;
}

}  // namespace pc
