// The trigger's search of a block: which crossing counts, where between its two samples it lies, and
// which crossings leave room for the view.

#include "acquisition/Crossing.h"

#include "RecordingDriver.h"
#include "StateRecords.h"
#include "TestValues.h"
#include "acquisition/Tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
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

namespace xscale::acquisition {
namespace {

// The conversion's own search, fed a stretch at a time in chunks of any size, finds what the plain one
// does, on signals that arm and cross often, each edge, any hysteresis and room for the view.
TEST(CrossingScan, FindsWhatThePlainSearchFinds) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const int32_t channels = std::uniform_int_distribution<int32_t>(1, 16)(random);
        const int32_t samples = std::uniform_int_distribution<int32_t>(0, 400)(random);
        std::vector<double> volts(static_cast<std::size_t>(channels * samples));
        std::normal_distribution<double> step(0.0, 0.6);
        double v = 0;
        for (double& x : volts) {
            v = std::clamp(v + step(random), -3.0, 3.0);
            x = random() % 9 == 0 ? std::round(v) : v; // now and then exactly at a level
        }
        CrossingSearch search;
        search.channel =
            static_cast<int32_t>(random() % static_cast<unsigned>(channels + 1)) - (round % 50 == 0);
        search.level = std::round(std::uniform_real_distribution<double>(-2, 2)(random) * 2) / 2;
        search.hysteresis = std::uniform_real_distribution<double>(0, 1)(random) * (round % 3);
        search.edge = static_cast<TriggerEdge>(round % 3);
        search.viewWidth = std::uniform_real_distribution<double>(0.5, std::max(1.0, samples / 2.0))(random);
        search.position = std::uniform_real_distribution<double>(0, 1)(random);
        const int32_t came = samples - static_cast<int32_t>(random() % 3 == 0 ? random() % (samples + 1) : 0);
        const std::optional<double> plain = findCrossing(volts.data(), channels, came, search);
        CrossingScan scan(search, channels, samples);
        for (int32_t fed = 0; fed < came;) {
            fed = std::min(came, fed + 1 + static_cast<int32_t>(random() % 97));
            scan.feed(volts.data(), fed);
        }
        EXPECT_EQ(scan.found(came), plain);
    }
}

} // namespace
} // namespace xscale::acquisition

namespace xscale::acquisition {
namespace {

// A tick with the trigger's search finds, on its way through the block, what the plain search finds in
// the volts it leaves: every channel count, the search on the last channel, blocks cut by a gap.
TEST(TickWithTheTrigger, FindsTheCrossingOnItsWayThroughTheBlock) {
    std::mt19937 random(5);
    for (const int32_t channels : {2, 4, 8, 16, 3}) {
        for (const int32_t delivered : {-1, 3000, 40000}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(delivered));
            AcquisitionState state = fakes::makeState(channels, channels * 4096);
            fakes::RecordingDriver driver;
            // A sine of 300 samples a period under noise, at another phase on each channel and each read.
            driver.fillSamples = [&](int32_t* samples, int32_t count) {
                std::normal_distribution<double> noise(0.0, 0.02);
                const double phase = std::uniform_real_distribution<double>(0, 300)(random);
                const int32_t written = delivered < 0 ? count : std::min(count, delivered);
                for (int32_t i = 0; i < written; ++i) {
                    const double k = i / channels + phase + 41.0 * (i % channels);
                    samples[i] =
                        fakes::rawFromVolts(2.0 * std::sin(2 * std::numbers::pi * k / 300) + noise(random));
                }
            };
            for (const TriggerEdge edge : {TriggerEdge::Rising, TriggerEdge::Falling, TriggerEdge::Either}) {
                state.TriggerSearch = CrossingSearch{channels - 1, 0.3, 0.05, edge, 700, 0.25};
                ASSERT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);
                const std::optional<double> plain = findCrossing(
                    state.Volts.data(), channels, state.LastRead.samplesPerChannel, *state.TriggerSearch);
                EXPECT_EQ(state.VoltSums.crossing, plain);
                EXPECT_TRUE(plain || delivered == 3000) << "the walk crosses 0.3 V within the block";
            }
        }
    }
}

} // namespace
} // namespace xscale::acquisition
