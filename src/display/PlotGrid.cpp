/*
 * Chooses a grid step from the 1, 2, 5 series and lists its multiples in view. chooseGridLines
 * starts from the smallest step that satisfies the gap alone and climbs with nextRoundStep until
 * the labels fit as well, measuring them through the caller's extent. A step carries only its
 * value and decimals, so nextRoundStep recovers mantissa and exponent by logarithm.
 */
#include "display/PlotGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xscale::display {

namespace {

// Beyond these a power of ten would leave the doubles.
constexpr int kLowestExponent = -300;
constexpr int kHighestExponent = 300;
// A step's lines are counted before they are made: more than this many means the step is too small to
// be the one chosen, whatever the labels.
constexpr double kMostLines = 1e6;

// mantissa x 10^exponent, dividing by a power of ten for a negative exponent so that 0.1 is the double
// nearest a tenth.
RoundStep stepOf(int mantissa, int exponent) {
    exponent = std::clamp(exponent, kLowestExponent, kHighestExponent);
    const double power = std::pow(10.0, std::abs(exponent));
    // Mantissa 5 and exponent -3 give 5 / 1000 = 0.005 with 3 decimals; whole steps need none.
    return RoundStep{exponent < 0 ? mantissa / power : mantissa * power, std::max(0, -exponent)};
}

int exponentOf(const RoundStep& step) {
    // The small addition keeps a logarithm that lands just below a whole number from being floored
    // one too low.
    return static_cast<int>(std::lround(std::floor(std::log10(step.step) + 1e-9)));
}

int mantissaOf(const RoundStep& step) {
    return static_cast<int>(std::lround(step.step / stepOf(1, exponentOf(step)).step));
}

} // namespace

RoundStep roundStepAtLeast(double least) {
    if (!(least > 0) || !std::isfinite(least)) {
        return stepOf(1, 0);
    }
    const int exponent = static_cast<int>(std::floor(std::log10(least)));
    // Starts one exponent low in case the logarithm was rounded up. For 0.03 it tries 0.001 to
    // 0.02 in turn and returns 0.05.
    for (int e = exponent - 1; e <= exponent + 1; ++e) {
        for (const int mantissa : {1, 2, 5}) {
            const RoundStep step = stepOf(mantissa, e);
            if (step.step >= least) {
                return step;
            }
        }
    }
    return stepOf(1, exponent + 2);
}

RoundStep nextRoundStep(RoundStep step) {
    const int exponent = exponentOf(step);
    switch (mantissaOf(step)) {
    case 1:
        return stepOf(2, exponent);
    case 2:
        return stepOf(5, exponent);
    default:
        return stepOf(1, exponent + 1);
    }
}

std::string gridLabel(double value, int decimals, std::string_view unit) {
    char digits[400]; // the longest fixed-point double fits
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 17));
    std::string label(digits, result.ptr);
    if (label.starts_with('-') && label.find_first_not_of("-0.") == std::string::npos) {
        label.erase(0, 1);
    }
    return label.append(" ").append(unit);
}

void chooseGridLines(GridAxis& axis, double from, double to, double pixels, double gap, std::string_view unit,
                     const std::function<double(const std::string&)>& extent) {
    // Cleared first, so an early return or 64 tries without a fit leave no lines from the previous
    // call.
    axis.values.clear();
    axis.step = RoundStep{};
    const double low = std::min(from, to);
    const double high = std::max(from, to);
    const double across = high - low;
    if (!(across > 0) || !std::isfinite(across) || !(pixels > 0) || !std::isfinite(pixels)) {
        return;
    }
    const double apart = std::max(gap, 1.0);
    RoundStep step = roundStepAtLeast(across * apart / pixels);
    for (int tried = 0; tried < 64; ++tried, step = nextRoundStep(step)) {
        const double first = std::ceil(low / step.step);
        const double last = std::floor(high / step.step);
        // Too fine a step is passed over before any label is measured.
        if (!(last - first < kMostLines)) {
            continue;
        }
        double widest = 0.0;
        if (first <= last) {
            // Measuring the two outermost labels is enough: all share the same decimals, and the
            // largest magnitudes lie at the ends.
            widest = std::max(extent(gridLabel(first * step.step, step.decimals, unit)),
                              extent(gridLabel(last * step.step, step.decimals, unit)));
        }
        if (step.step * pixels / across >= widest + gap) {
            axis.step = step;
            for (double k = first; k <= last; ++k) {
                // Multiplying afresh keeps rounding errors from adding up along the axis.
                axis.values.push_back(k * step.step);
            }
            return;
        }
    }
}

} // namespace xscale::display
