#include "acquisition/Tick.h"

#include "RecordingDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using namespace xscale::acquisition;
using xscale::fakes::RecordingDriver;

namespace {

AcquisitionState stateWith(int32_t channels, int32_t sampleCount) {
    AcquisitionState state;
    state.ChannelCount = channels;
    state.SampleCount = sampleCount;
    state.LeadInCount = kLeadInCount;
    state.SampleRate = kSampleRate;
    state.DeviceIndex = 0;
    return state;
}

} // namespace

TEST(Tick, MakesTheSevenCallsInOrderForTheLeadInAndTheBlock) {
    for (const int32_t channels : {2, 4, 8, 16}) {
        RecordingDriver driver;
        AcquisitionState state = stateWith(channels, channels * 1024);
        EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);
        EXPECT_EQ(driver.calls, driver.tickCalls(256 + channels * 1024)) << channels << " channels";
        EXPECT_EQ(state.FullScaleVolts, 5.16);
    }
}

TEST(Tick, AnUnpluggedDeviceStopsAfterTheOpen) {
    RecordingDriver driver;
    driver.openResults = {-1};
    AcquisitionState state = stateWith(4, 4096);
    EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::NoHardware);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"QZT_OpenDevice(0)"});
}

TEST(Tick, RefusesABlockThatWouldNotFitBeforeAnyDriverCall) {
    struct Case {
        int32_t sampleCount;
        DeviceOutcome outcome;
    };
    for (const Case c : {Case{999745, DeviceOutcome::Done}, Case{999746, DeviceOutcome::BlockRefused},
                         Case{std::numeric_limits<int32_t>::max(), DeviceOutcome::BlockRefused},
                         Case{-128, DeviceOutcome::BlockRefused}}) {
        RecordingDriver driver;
        AcquisitionState state = stateWith(2, c.sampleCount);
        EXPECT_EQ(acquireBlock(driver, state), c.outcome) << c.sampleCount;
        if (c.outcome == DeviceOutcome::BlockRefused) {
            EXPECT_TRUE(driver.calls.empty()) << c.sampleCount;
        } else {
            EXPECT_EQ(driver.calls.at(4), "QZT_DataIn(samples, 1000001, 7)");
        }
    }
}

TEST(Conversion, FollowsTheEntriesBehindTheLeadInInDoublePrecision) {
    struct Case {
        int32_t raw;
        double volts;
    };
    const Case cases[] = {
        {0, 0.0},
        {1 << 23, 5.16},
        {-(1 << 23), -5.16},
        {1048576, 1048576.0 / 65536.0 / 128.0 * 5.16},
        {std::numeric_limits<int32_t>::max(), 2147483647.0 / 65536.0 / 128.0 * 5.16},
        {std::numeric_limits<int32_t>::min(), -2147483648.0 / 65536.0 / 128.0 * 5.16},
        {1, 1.0 / 65536.0 / 128.0 * 5.16},
    };
    AcquisitionState state = stateWith(2, 128);
    state.FullScaleVolts = 5.16;
    for (int32_t i = 0; i < 256; ++i) {
        state.RawSamples[static_cast<std::size_t>(i)] = 999; // the lead-in, never used
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        state.RawSamples[256 + i] = cases[i].raw;
    }
    convertBlock(state);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(state.Volts[i], cases[i].volts) << cases[i].raw;
    }
}

// The conversion takes several channels a step and may fold the two divisions into its multiplication;
// every volt must still be the formula's, bit for bit, for every channel count and full scale, also ones
// so small that folding would round.
TEST(Conversion, GivesTheFormulasVoltsBitForBitWhateverTheFullScale) {
    const int32_t entries[] = {0,
                               1,
                               -1,
                               1 << 23,
                               12345,
                               -777777,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};
    for (const double fullScale : {5.16, 1.0, -7.5, 1e300, 1e-300, 2.5e-308, 3e-310, 4.9e-324, 0.0, -0.0}) {
        for (const int32_t channels : {2, 4, 8, 16, 3}) {
            AcquisitionState state = stateWith(channels, channels * 16);
            state.FullScaleVolts = fullScale;
            for (int32_t i = 0; i < state.SampleCount; ++i) {
                state.RawSamples[static_cast<std::size_t>(kLeadInCount + i)] =
                    entries[i % std::size(entries)];
            }
            convertBlock(state);
            for (int32_t i = 0; i < state.SampleCount; ++i) {
                const double expected = entries[i % std::size(entries)] / 65536.0 / 128.0 * fullScale;
                ASSERT_EQ(std::bit_cast<uint64_t>(state.Volts[static_cast<std::size_t>(i)]),
                          std::bit_cast<uint64_t>(expected))
                    << "entry " << entries[i % std::size(entries)] << ", full scale " << fullScale << ", "
                    << channels << " channels";
            }
        }
    }
}

TEST(Conversion, ConvertsExactlyTheBlockAndLeavesLaterEntriesAlone) {
    AcquisitionState state = stateWith(16, 128);
    state.FullScaleVolts = 5.16;
    std::fill(state.RawSamples.begin(), state.RawSamples.end(), 1 << 23);
    std::fill(state.Volts.begin(), state.Volts.end(), -1.0);
    convertBlock(state);
    EXPECT_EQ(state.Volts[127], 5.16);
    EXPECT_EQ(state.Volts[128], -1.0);

    state.SampleCount = -128;
    state.Volts[0] = -1.0;
    convertBlock(state);
    EXPECT_EQ(state.Volts[0], -1.0);
}

TEST(Tick, ConvertsWhatTheDriverDeliveredIntoVolts) {
    RecordingDriver driver;
    driver.fillSamples = [](int32_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = i < 256 ? 0 : (i % 4 == 0 ? 1048576 : -4194304);
        }
    };
    AcquisitionState state = stateWith(4, 4096);
    acquireBlock(driver, state);
    EXPECT_EQ(state.Volts[0], 0.645);
    EXPECT_EQ(state.Volts[1], -2.58);
    EXPECT_EQ(state.Volts[4095], -2.58);
}
