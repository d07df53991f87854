#include "display/BlockStatistics.h"

#include "SignalBlocks.h"
#include "display/ChannelAverages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using xscale::acquisition::convertedBlock;
using xscale::display::channelMeans;
using xscale::display::ChannelMeans;
using xscale::display::channelStatistics;
using xscale::display::ChannelStatistics;
using xscale::testing::blockOf;
using xscale::testing::kLargestBlock;
using xscale::testing::Signal;

struct Fixture {
    const char* name;
    Signal signal;
    int channels;
    int sampleCount;
    int delivered; // whole samples of every channel the read delivered; -1 for all
};

const Fixture kFixtures[] = {
    {"ConstantStartUp", Signal::Constant, 4, 4 * 1024, -1},
    {"RisingStartUp", Signal::Rising, 2, 2 * 1024, -1},
    {"FallingStartUp", Signal::Falling, 16, 16 * 1024, -1},
    {"SpikeStartUp", Signal::Spike, 16, 16 * 1024, -1},
    {"FullScaleShortest", Signal::FullScale, 16, 128, -1},
    {"RandomWalkLargest", Signal::RandomWalk, 2, kLargestBlock, -1},
    {"SpikeLargest", Signal::Spike, 16, kLargestBlock, -1},
    // Half a block: only what came, though the volts beyond it hold 1e300.
    {"RisingHalfABlock", Signal::Rising, 4, 4 * 1024, 512},
    {"RandomWalkPartOfTheLargest", Signal::RandomWalk, 16, kLargestBlock, 1000},
};

class StatisticsOfEachBlock : public testing::TestWithParam<Fixture> {};

// Against a plain pass over the channel's samples: the extremes, the squares added from k = 0 upwards and
// the root of their mean, the mean as its box shows it, and how many samples.
TEST_P(StatisticsOfEachBlock, MatchesAPlainPassOverWhatTheBlockHolds) {
    const Fixture& f = GetParam();
    const auto state = blockOf(f.signal, f.channels, f.sampleCount, f.delivered);
    const int samples = f.delivered < 0 ? f.sampleCount / f.channels : f.delivered;
    ChannelMeans means{};
    ASSERT_TRUE(channelMeans(convertedBlock(*state), means));
    for (int c = 0; c < f.channels; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        double lowest = HUGE_VAL;
        double highest = -HUGE_VAL;
        double squares = 0.0;
        for (int k = 0; k < samples; ++k) {
            const double v = state->Volts[static_cast<std::size_t>(k * f.channels + c)];
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            squares = v * v + squares;
        }
        const std::optional<ChannelStatistics> statistics = channelStatistics(convertedBlock(*state), c);
        ASSERT_TRUE(statistics);
        EXPECT_EQ(statistics->samples, samples);
        EXPECT_EQ(statistics->mean, means[static_cast<std::size_t>(c)]);
        EXPECT_EQ(statistics->lowest, lowest);
        EXPECT_EQ(statistics->highest, highest);
        EXPECT_EQ(statistics->peakToPeak, highest - lowest);
        EXPECT_EQ(statistics->rms, std::sqrt(squares / samples));
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, StatisticsOfEachBlock, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             return std::string(info.param.name);
                         });

// Known values: a constant's RMS is its size whatever its sign, and the converter's full scale either
// way round has no mean but 5.16 V of RMS and 10.32 V from peak to peak.
TEST(ChannelStatistics, KnownSignals) {
    const auto constant = blockOf(Signal::Constant, 4, 4 * 1024);
    const ChannelStatistics second = *channelStatistics(convertedBlock(*constant), 1);
    EXPECT_EQ(second.lowest, second.highest);
    EXPECT_EQ(second.peakToPeak, 0.0);
    EXPECT_DOUBLE_EQ(second.rms, second.mean);
    EXPECT_NEAR(second.mean, 0.5, 1e-6);
    const auto full = blockOf(Signal::FullScale, 2, 2 * 1024);
    const ChannelStatistics first = *channelStatistics(convertedBlock(*full), 0);
    EXPECT_EQ(first.mean, 0.0);
    EXPECT_NEAR(first.rms, 5.16, 1e-12); // 1024 equal squares add up with rounding
    EXPECT_EQ(first.peakToPeak, 10.32);
}

// Channels the device lacks, and a block with nothing in it, have no statistics.
TEST(ChannelStatistics, NoneBeyondTheChannelsOrWithoutSamples) {
    const auto state = blockOf(Signal::Rising, 4, 4 * 1024);
    EXPECT_FALSE(channelStatistics(convertedBlock(*state), 4));
    EXPECT_FALSE(channelStatistics(convertedBlock(*state), -1));
    EXPECT_FALSE(channelStatistics(convertedBlock(*state), 16));
    const auto empty = blockOf(Signal::Rising, 4, 4 * 1024, 0);
    EXPECT_FALSE(channelStatistics(convertedBlock(*empty), 0));
}

} // namespace
