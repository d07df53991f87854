// QZT_DataIn: what it refuses, exactly which entries it writes, the signals in them, and the settings
// that make it fail, fall short or overrange.

#include "SimLibrary.h"
#include "TestValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace qzt_sim_test;
using xscale::fakes::rawFromVolts;

namespace {

using SimSamplesTest = SimTest;

bool untouched(const std::vector<int32_t>& entries) {
    // An empty list also counts as untouched, so callers must pass the entries they mean to check.
    return std::all_of(entries.begin(), entries.end(), [](int32_t e) { return e == kUntouched; });
}

// Channel c of `frames` interleaved frames.
std::vector<int32_t> column(const std::vector<int32_t>& entries, int channels, int c, int frames) {
    // The entries must hold at least frames * channels values. With 4 channels, channel 1 is taken
    // from entries 1, 5, 9 and so on.
    std::vector<int32_t> values;
    for (int k = 0; k < frames; ++k) {
        values.push_back(entries[static_cast<std::size_t>(k * channels + c)]);
    }
    return values;
}

// The smallest period, up to half the values, that the whole sequence repeats with.
std::optional<std::size_t> periodOf(const std::vector<int32_t>& values) {
    // Each candidate compares the sequence with itself shifted by that many values. Stopping at
    // half the length means a period counts only when two full cycles were seen: 1, 2, 1, 2 gives
    // 2, while 1, 2, 3, 1 gives none because 3 is past the limit. A constant sequence of two or
    // more values gives 1.
    for (std::size_t period = 1; period <= values.size() / 2; ++period) {
        if (std::equal(values.begin() + static_cast<std::ptrdiff_t>(period), values.end(), values.begin())) {
            return period;
        }
    }
    return std::nullopt;
}

} // namespace

TEST_F(SimSamplesTest, RefusesBadCountsAndReadsOutsideAnAcquisitionWithoutWriting) {
    open();
    const Read beforeStart = read(64);
    EXPECT_LT(beforeStart.result, 0);
    EXPECT_TRUE(untouched(beforeStart.entries));

    ASSERT_EQ(sim.start(handle_), 0);
    // For these counts the buffer holds only the guard entries, so a write of even one entry
    // shows.
    for (const int32_t count : {0, -1, -4096}) {
        SCOPED_TRACE(count);
        const Read refused = read(count);
        EXPECT_LT(refused.result, 0);
        EXPECT_TRUE(untouched(refused.entries));
    }
    // The acquisition is running and the count is one that is otherwise accepted, so the null
    // buffer is the only reason to refuse.
    EXPECT_LT(sim.dataIn(nullptr, 64, handle_), 0);

    ASSERT_EQ(sim.stop(handle_), 0);
    const Read afterStop = read(64);
    EXPECT_LT(afterStop.result, 0);
    EXPECT_TRUE(untouched(afterStop.entries));
}

TEST_F(SimSamplesTest, RefusesARateOrTimeOutThatCannotBe) {
    open();
    EXPECT_LT(sim.configure(0, 0, handle_), 0);
    EXPECT_LT(sim.configure(-32000, 0, handle_), 0);
    EXPECT_LT(sim.timeOut(-1, handle_), 0);
    EXPECT_EQ(sim.configure(32000, 0, handle_), 0);
    // Zero is the lowest time-out accepted; the -1 above is just outside the range.
    EXPECT_EQ(sim.timeOut(0, handle_), 0);
}

class SimInterleavingTest : public SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(SimInterleavingTest, WritesExactlyCountEntriesEachCallFromChannelZero) {
    const int channels = GetParam();
    // The settings are put in the environment before the device is opened, as in the other tests
    // here.
    setenv("QZT_SIM_CHANNELS", std::to_string(channels).c_str(), 1);
    setenv("QZT_SIM_SIGNAL", "dc", 1);
    openAndStart();
    // Reads that end inside a frame come first, so the next read shows whether it starts at channel 0.
    for (const int32_t count : {1, channels - 1, channels + 1, 3 * channels + 2, channels, 1000, 4096}) {
        SCOPED_TRACE(count);
        constexpr int32_t kGuard = 16;
        const Read got = read(count, kGuard);
        ASSERT_EQ(got.result, 0);
        // With 4 channels the counts are 1, 3, 5, 14, 4, 1000 and 4096. The read of 5 ends on
        // channel 0 of a second frame, and the read of 14 after it must still begin with channel
        // 0, not channel 1.
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(got.entries[static_cast<std::size_t>(i)], dcLevel(i % channels)) << "entry " << i;
        }
        // The braces copy the last kGuard entries, the ones after count, into a vector of their
        // own.
        EXPECT_TRUE(untouched({got.entries.end() - kGuard, got.entries.end()})) << "wrote past count";
    }
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, SimInterleavingTest, ::testing::Values(2, 4, 8, 16));

class SimShapesTest : public SimTest, public ::testing::WithParamInterface<int> {};

// Every channel can be told apart on the plot's default +-5 V, at 16 channels too: each keeps to a band
// of its own (channel 0 highest), swings visibly within it, and has a shape or a period of its own.
TEST_P(SimShapesTest, EachChannelKeepsToItsOwnBandAndCyclesVisiblyWithin1024Samples) {
    const int channels = GetParam();
    constexpr int kFrames = 2048;
    setenv("QZT_SIM_CHANNELS", std::to_string(channels).c_str(), 1);
    openAndStart();
    const Read got = read(channels * kFrames, 0);
    ASSERT_EQ(got.result, 0);

    // The channels share the 8 V from +4 V down to -4 V. With 4 channels a band is 2 V, so channel
    // 0 lies in 2 to 4 V and channel 3 in -4 to -2 V.
    const double band = 8.0 / channels;
    std::set<std::vector<int32_t>> distinctChannels;
    // Channel 0 has no channel above it, so it is held against the top of the range. After that,
    // each channel's lowest value becomes the limit that the next one must stay strictly under, so
    // neighbours cannot even touch.
    int32_t lowestAbove = rawFromVolts(4.0);
    for (int c = 0; c < channels; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const std::vector<int32_t> values = column(got.entries, channels, c, kFrames);
        distinctChannels.insert(values);
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        EXPECT_LT(*high, lowestAbove) << "below the channel above";
        EXPECT_LE(*high, rawFromVolts(4.0 - band * c));
        EXPECT_GE(*low, rawFromVolts(4.0 - band * (c + 1)));
        lowestAbove = *low;

        const std::set<int32_t> levels(values.begin(), values.end());
        const std::optional<std::size_t> period = periodOf(values);
        // Shapes go round in fives. Noise falls on channel 4 of 8, and on channels 4, 9 and 14 of
        // 16; with 2 or 4 channels there is none.
        if (c % 5 == 4) {
            EXPECT_FALSE(period) << "noise does not repeat";
            EXPECT_GT(levels.size(), kFrames / 2u);
            EXPECT_LT(*high - *low, rawFromVolts(0.4 * band)) << "noise stays small";
        } else {
            // The swing limits scale with the band: at 8 channels it is 1 V, so a periodic channel
            // must swing more than 0.6 V and noise less than 0.4 V.
            EXPECT_GT(*high - *low, rawFromVolts(0.6 * band)) << "a visible swing";
            // This has to be an assertion that stops the test, since the next line reads the
            // optional's value.
            ASSERT_TRUE(period);
            EXPECT_LE(*period, 512u) << "at least two cycles in 1024 samples";
        }
        if (c % 5 == 1) {
            EXPECT_EQ(levels.size(), 2u) << "a square wave";
        }
    }
    // The set holds whole sequences, so two channels with identical samples would collapse into
    // one and make the size fall short.
    EXPECT_EQ(distinctChannels.size(), static_cast<std::size_t>(channels));
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, SimShapesTest, ::testing::Values(2, 4, 8, 16));

// The frame counter carries on between reads, whatever their sizes (a read that ends inside a frame
// still uses up that frame), and across a close and a new open.
TEST_F(SimSamplesTest, WaveformsCarryOnAcrossReadsOfAnySizeAndAcrossOpens) {
    constexpr int kChannels = 8;
    constexpr int kReferenceFrames = 2048;
    setenv("QZT_SIM_CHANNELS", "8", 1);
    openAndStart();
    const Read reference = read(kChannels * kReferenceFrames, 0);
    ASSERT_EQ(reference.result, 0);
    std::vector<std::vector<int32_t>> cycles;
    for (int c = 0; c < kChannels; ++c) {
        std::vector<int32_t> values = column(reference.entries, kChannels, c, kReferenceFrames);
        const std::optional<std::size_t> period = periodOf(values);
        ASSERT_EQ(period.has_value(), c % 5 != 4) << "channel " << c;
        // Cutting to one period keeps exactly one cycle, whose index 0 is the first frame of the
        // reference read. A noise channel is left with an empty cycle, which the comparison below
        // skips.
        values.resize(period.value_or(0)); // noise is left out of the comparison
        cycles.push_back(values);
    }

    // A marker in the list of counts, not a read size: it closes the device and starts a new
    // acquisition, while the expected frame number is kept.
    const int32_t reopen = -1;
    const int32_t counts[] = {1, 7, 8, 9, reopen, 803, 5, 8 * 333, reopen, 13, 8 * 1000};
    // Frames are counted from the start of the reference read, so the next read begins just after
    // it.
    std::size_t frame = kReferenceFrames;
    for (const int32_t count : counts) {
        if (count == reopen) {
            close();
            openAndStart();
            continue;
        }
        SCOPED_TRACE("read of " + std::to_string(count) + " from frame " + std::to_string(frame));
        const Read got = read(count, 0);
        ASSERT_EQ(got.result, 0);
        for (int32_t i = 0; i < count; ++i) {
            const std::vector<int32_t>& cycle = cycles[static_cast<std::size_t>(i % kChannels)];
            if (!cycle.empty()) {
                // The frame number modulo the period picks the expected value, so the comparison
                // works for every periodic channel however long its cycle is.
                const std::size_t at = frame + static_cast<std::size_t>(i / kChannels);
                ASSERT_EQ(got.entries[static_cast<std::size_t>(i)], cycle[at % cycle.size()])
                    << "entry " << i << " of channel " << i % kChannels;
            }
        }
        // Rounds up, because a frame that was begun is used up: 9 entries of 8 channels take 2
        // frames, and 803 take 101. Rounding down would leave the expected phase behind after the
        // first read.
        frame += static_cast<std::size_t>((count + kChannels - 1) / kChannels);
    }
}

TEST_F(SimSamplesTest, AnErrorSettingFailsEveryReadWithoutWritingUntilItIsUnset) {
    setenv("QZT_SIM_DATAIN", "error", 1);
    openAndStart();
    for (const int32_t count : {1, 64, 4096}) {
        SCOPED_TRACE(count);
        const Read refused = read(count);
        EXPECT_LT(refused.result, 0);
        EXPECT_TRUE(untouched(refused.entries));
    }
    // The setting is changed while the device is closed, and the read that follows the new open
    // must succeed again.
    close();
    unsetenv("QZT_SIM_DATAIN");
    openAndStart();
    EXPECT_EQ(read(64).result, 0);
}

TEST_F(SimSamplesTest, AShortReadWritesTheFirstHalfOfItsEntriesAndAnswersHowMany) {
    constexpr int kChannels = 4;
    setenv("QZT_SIM_CHANNELS", "4", 1);
    setenv("QZT_SIM_SIGNAL", "dc", 1);
    setenv("QZT_SIM_DATAIN", "short", 1);
    openAndStart();
    // Odd halves first, so the next read shows whether it starts at channel 0; a count of 1 gets nothing.
    for (const int32_t count : {1, 7, 10, 2, 9, 1001, 4096}) {
        SCOPED_TRACE(count);
        // Integer division rounds down, so 7 gives 3 entries and 1 gives none. An answer of 0 is
        // also what a full read returns, so for a count of 1 only the untouched check tells the
        // two apart.
        const int32_t half = count / 2;
        const Read got = read(count, 16);
        ASSERT_EQ(got.result, half);
        for (int32_t i = 0; i < half; ++i) {
            ASSERT_EQ(got.entries[static_cast<std::size_t>(i)], dcLevel(i % kChannels)) << "entry " << i;
        }
        EXPECT_TRUE(untouched({got.entries.begin() + half, got.entries.end()})) << "wrote past the half";
    }
}

TEST_F(SimSamplesTest, ExtremesFillEachFrameWithOneEndOfThe32BitRangeInTurn) {
    constexpr int kChannels = 4;
    setenv("QZT_SIM_CHANNELS", "4", 1);
    setenv("QZT_SIM_DATAIN", "extremes", 1);
    openAndStart();
    for (const int32_t count : {1, 6, 4, 4000}) {
        SCOPED_TRACE(count);
        const Read got = read(count, 16);
        ASSERT_EQ(got.result, 0);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t entry = got.entries[static_cast<std::size_t>(i)];
            // The low end is -2147483647, one above INT32_MIN, so its sign can be flipped without
            // overflow.
            ASSERT_TRUE(entry == -INT32_MAX || entry == INT32_MAX) << "entry " << i << ": " << entry;
            // Which end comes first is left open; only the alternation is checked. In a read of 6
            // entries, 0 to 3 must share one end, and 4 and 5 must both hold the other.
            if (i >= kChannels) {
                const int32_t framePrevious = got.entries[static_cast<std::size_t>(i - kChannels)];
                ASSERT_NE(entry, framePrevious) << "entry " << i << " is the same end as a frame before";
            }
            if (i % kChannels != 0) {
                ASSERT_EQ(entry, got.entries[static_cast<std::size_t>(i - 1)]) << "entry " << i;
            }
        }
        EXPECT_TRUE(untouched({got.entries.begin() + count, got.entries.end()})) << "wrote past count";
    }
}
