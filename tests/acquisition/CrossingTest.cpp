// The trigger's search of a block: which crossing counts, where between its two samples it lies, and
// which crossings leave room for the view.

#include "acquisition/Crossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace xscale::acquisition {
namespace {

struct Search {
    const char* name;
    std::vector<double> volts; // one channel
    TriggerEdge edge;
    double hysteresis;
    double viewWidth;
    std::optional<double> instant;
};

// Level 1.0 throughout; a view of 2 samples at its middle unless a case needs other room.
const Search kSearches[] = {
    {"RisingBetweenTwoSamples", {0, 0, 0.5, 1.5, 2, 2}, TriggerEdge::Rising, 0.1, 2, 2.5},
    {"FallingBetweenTwoSamples", {2, 2, 1.5, 0.5, 0, 0}, TriggerEdge::Falling, 0.1, 2, 2.5},
    {"RisingIgnoresAFall", {2, 2, 1.5, 0.5, 0, 0}, TriggerEdge::Rising, 0.1, 2, std::nullopt},
    {"EitherTakesTheFirst", {2, 2, 0.5, 0, 2, 2, 0}, TriggerEdge::Either, 0.1, 2, 1 + 1.0 / 1.5},
    {"ExactlyAtTheLevel", {0, 0, 0.5, 1, 2, 2}, TriggerEdge::Rising, 0.1, 2, 3},
    {"BetweenTheFirstTwoSamples", {0, 2, 2, 2}, TriggerEdge::Rising, 0.1, 1, 0.5},
    {"AtTheLastSample", {0, 0, 0, 1}, TriggerEdge::Rising, 0.1, 0.5, 3},
    // Noise about the level within the hysteresis never arms the search; past it once, it does.
    {"NoiseWithinTheHysteresis",
     {0.95, 1.05, 0.96, 1.04, 0.97, 1.03, 0.98},
     TriggerEdge::Rising,
     0.1,
     2,
     std::nullopt},
    {"ArmedOnceBeyondTheHysteresis",
     {1.05, 0.95, 0.85, 0.99, 1.02, 0.98, 1.2},
     TriggerEdge::Rising,
     0.1,
     2,
     3 + 0.01 / 0.03},
    {"FlatAtTheLevel", {1, 1, 1, 1, 1, 1}, TriggerEdge::Either, 0, 2, std::nullopt},
    {"Flat", {0.5, 0.5, 0.5, 0.5}, TriggerEdge::Rising, 0.1, 2, std::nullopt},
    // A crossing too near the start leaves no room before it for the view's half; the next one does.
    {"TooEarlyForTheView", {0, 2, 0, 0, 0, 2, 2, 2, 2, 2}, TriggerEdge::Rising, 0.1, 6, 4.5},
    // Too near the end for the half after it.
    {"TooLateForTheView", {0, 0, 0, 0, 0, 0, 0, 2, 2}, TriggerEdge::Rising, 0.1, 6, std::nullopt},
    {"NoneInAShortBlock", {0}, TriggerEdge::Rising, 0.1, 1, std::nullopt},
};

class CrossingSearches : public testing::TestWithParam<Search> {};

TEST_P(CrossingSearches, FindTheFirstThatCountsAndFits) {
    const Search& s = GetParam();
    const CrossingSearch search{0, 1.0, s.hysteresis, s.edge, s.viewWidth, 0.5};
    const std::optional<double> found =
        findCrossing(s.volts.data(), 1, static_cast<int32_t>(s.volts.size()), search);
    ASSERT_EQ(found.has_value(), s.instant.has_value()) << (found ? *found : -1);
    if (found) {
        EXPECT_NEAR(*found, *s.instant, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CrossingSearches, testing::ValuesIn(kSearches),
                         [](const testing::TestParamInfo<Search>& info) {
                             return std::string(info.param.name);
                         });

// Interleaved channels: only the source's samples count, and only the samples that came before a gap.
TEST(CrossingSearch, ReadsOnlyItsChannelAndTheSamplesThatCame) {
    // Channel 0 crosses between samples 5 and 6, channel 1 between 1 and 2.
    const std::vector<double> volts = {0, 0, 0, 0, 0, 2, 0, 2, 0, 2, 0, 2, 2, 2, 2, 2, 2, 2};
    const CrossingSearch onZero{0, 1.0, 0.1, TriggerEdge::Rising, 2, 0.5};
    EXPECT_EQ(findCrossing(volts.data(), 2, 9, onZero), 5.5);
    EXPECT_EQ(findCrossing(volts.data(), 2, 6, onZero), std::nullopt) << "the crossing lies past the gap";
    const CrossingSearch onOne{1, 1.0, 0.1, TriggerEdge::Rising, 2, 0.5};
    EXPECT_EQ(findCrossing(volts.data(), 2, 9, onOne), 1.5);
    const CrossingSearch beyond{2, 1.0, 0.1, TriggerEdge::Rising, 2, 0.5};
    EXPECT_EQ(findCrossing(volts.data(), 2, 9, beyond), std::nullopt);
}

// A sine whose period is no whole number of samples, block after block at the phase each read leaves:
// the instant found lies where the sine itself crosses its middle, to well within a hundredth of a
// device column of a view of ten samples across 1474 columns (1.4e-4 samples there).
TEST(CrossingSearch, PlacesTheInstantWhereTheSignalCrosses) {
    constexpr double kPeriod = 123.456789;
    constexpr int32_t kSamples = 4096;
    constexpr double kColumnsPerSample = 1474.0 / 10;
    std::vector<double> volts(kSamples);
    for (int block = 0; block < 50; ++block) {
        const double phase = block * 0.37 * kPeriod; // each block starts somewhere else in the period
        for (int32_t k = 0; k < kSamples; ++k) {
            volts[static_cast<std::size_t>(k)] =
                1.0 + 2.5 * std::sin(2 * std::numbers::pi * (k + phase) / kPeriod);
        }
        const CrossingSearch search{0, 1.0, 0.05, TriggerEdge::Rising, 10, 0.5};
        const std::optional<double> found = findCrossing(volts.data(), 1, kSamples, search);
        ASSERT_TRUE(found) << block;
        // The first rising crossing of the middle at or after sample 5.
        double expected = std::ceil((5 + phase) / kPeriod) * kPeriod - phase;
        EXPECT_LT(std::abs(*found - expected) * kColumnsPerSample, 0.01) << "block " << block;
    }
}

} // namespace
} // namespace xscale::acquisition
