// The grid's steps: round steps of 1, 2 or 5 x 10^n, the smallest whose lines lie far enough apart for
// their labels, on every multiple of it in view, and the labels' text.

#include "display/PlotGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace xscale::display {
namespace {

// A label 7 pixels a character wide.
double sevenPerCharacter(const std::string& label) {
    return 7.0 * static_cast<double>(label.size());
}

bool isRound(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    return std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9;
}

TEST(GridSteps, AreTheSmallestRoundStepNoLessThanAsked) {
    const struct {
        double least;
        double step;
        int decimals;
    } cases[] = {
        {0.7, 1, 0},       {1, 1, 0},          {1.01, 2, 0},  {2.5, 5, 0},          {5, 5, 0},
        {6, 10, 0},        {123, 200, 0},      {1e6, 1e6, 0}, {0.00031, 0.0005, 4}, {3e-5, 5e-5, 5},
        {0.001, 0.001, 3}, {0.0011, 0.002, 3}, {0.1, 0.1, 1}, {0.19, 0.2, 1},
    };
    for (const auto& c : cases) {
        const RoundStep step = roundStepAtLeast(c.least);
        EXPECT_EQ(step.step, c.step) << c.least;
        EXPECT_EQ(step.decimals, c.decimals) << c.least;
    }
    // And each step's next: 1, 2, 5, 10 times a power of ten.
    RoundStep step = roundStepAtLeast(0.001);
    for (const double next : {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        step = nextRoundStep(step);
        EXPECT_DOUBLE_EQ(step.step, next);
        EXPECT_EQ(step.decimals, std::max(0, -static_cast<int>(std::floor(std::log10(next) + 1e-9))));
    }
}

TEST(GridLabels, GiveTheStepsDecimalsAndTheUnit) {
    EXPECT_EQ(gridLabel(0.015, 3, "s"), "0.015 s");
    EXPECT_EQ(gridLabel(-2, 0, "V"), "-2 V");
    EXPECT_EQ(gridLabel(0.30000000000000004, 1, "V"), "0.3 V");
    EXPECT_EQ(gridLabel(-1e-17, 3, "s"), "0.000 s") << "no -0";
    EXPECT_EQ(gridLabel(4.00001, 5, "s"), "4.00001 s");
}

// On every axis: a round step, its lines at least their widest label and the gap apart and the step
// before it too close for its own labels, every multiple of it in view and no other.
TEST(GridLines, TakeTheSmallestRoundStepTheirLabelsAllow) {
    const struct {
        const char* name;
        double from;
        double to;
        double pixels;
        double gap;
        bool across; // labels as wide as their text, else all 15 pixels high
        double step; // 0: not checked exactly
    } cases[] = {
        {"the start-up block, 737 columns", 0, 0.032, 737, 8, true, 0.005},
        {"twice the columns", 0, 0.032, 1474, 16, true, 0.002},
        {"ten samples, triggered", -0.00015625, 0.00015625, 737, 8, true, 0},
        {"late in a long block", 3.9, 4.2, 737, 8, true, 0},
        {"the range typed, 369 rows", 5, -5, 369, 4, false, 1},
        {"a lane of 22 rows", 5, -5, 22, 4, false, 10},
        {"upside down and off zero", -3.3, 7.7, 300, 4, false, 0},
        {"a tiny range", 1e-6, -1e-6, 369, 4, false, 0},
        {"a huge range", -1e6, 1e6, 369, 4, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto extent = [&c](const std::string& label) {
            return c.across ? sevenPerCharacter(label) : 15.0;
        };
        GridAxis axis;
        chooseGridLines(axis, c.from, c.to, c.pixels, c.gap, "s", extent);
        const double low = std::min(c.from, c.to);
        const double high = std::max(c.from, c.to);
        const double across = high - low;
        const double step = axis.step.step;
        ASSERT_GT(step, 0);
        EXPECT_TRUE(isRound(step)) << step;
        if (c.step != 0) {
            EXPECT_DOUBLE_EQ(step, c.step);
        }
        ASSERT_FALSE(axis.values.empty());
        const auto widest = [&](RoundStep at) {
            double most = 0;
            for (double k = std::ceil(low / at.step); k <= std::floor(high / at.step); ++k) {
                most = std::max(most, extent(gridLabel(k * at.step, at.decimals, "s")));
            }
            return most;
        };
        EXPECT_GE(step * c.pixels / across, widest(axis.step) + c.gap);
        // The round step below it: the first whose next is this one.
        RoundStep smaller = roundStepAtLeast(step / 2.6);
        while (nextRoundStep(smaller).step < step * (1 - 1e-9)) {
            smaller = nextRoundStep(smaller);
        }
        EXPECT_LT(smaller.step * c.pixels / across, widest(smaller) + c.gap) << "a smaller step fits";
        for (std::size_t i = 0; i < axis.values.size(); ++i) {
            const double value = axis.values[i];
            EXPECT_GE(value, low);
            EXPECT_LE(value, high);
            EXPECT_NEAR(value / step, std::round(value / step), 1e-6) << value;
            if (i > 0) {
                EXPECT_NEAR(value - axis.values[i - 1], step, step * 1e-6);
            }
        }
        EXPECT_LT(axis.values.front() - step, low) << "a line left out at the low end";
        EXPECT_GT(axis.values.back() + step, high) << "a line left out at the high end";
    }
}

TEST(GridLines, NoneWhereTheAxisHasNoLength) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double cases[][3] = {{1, 1, 369},    {0, 1, 0},    {kNaN, 1, 369},
                               {0, kInf, 369}, {0, 1, kNaN}, {0, 1, -5}};
    for (const auto& c : cases) {
        GridAxis axis;
        axis.values = {1.0, 2.0};
        chooseGridLines(axis, c[0], c[1], c[2], 8, "V", sevenPerCharacter);
        EXPECT_TRUE(axis.values.empty()) << c[0] << " .. " << c[1] << " over " << c[2];
    }
}

} // namespace
} // namespace xscale::display
