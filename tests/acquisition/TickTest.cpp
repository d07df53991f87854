#include "acquisition/Tick.h"

#include "RecordingDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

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

// What arrived is told from the buffer alone: the entries before the run of the fill value that ends it.
TEST(Tick, CountsTheEntriesBeforeTheFillThatEndsTheBuffer) {
    constexpr int32_t kFill = kNotDelivered;
    const struct {
        const char* what;
        std::vector<int32_t> entries;
        int32_t delivered;
    } cases[] = {
        {"none", {kFill, kFill, kFill, kFill}, 0},
        {"one", {5, kFill, kFill, kFill}, 1},
        {"all but one", {5, 0, -5, kFill}, 3},
        {"all", {5, 0, -5, 1}, 4},
        {"the fill value inside the block is a sample", {5, kFill, kFill, 1}, 4},
        // The one value that cannot be told apart: a sample equal to the fill at the end reads as missing,
        // so the block is shown as shorter, never as longer than what came.
        {"a sample equal to the fill at the end", {5, 0, -5, kFill}, 3},
        {"an empty request", {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deliveredEntries(c.entries.data(), static_cast<int32_t>(c.entries.size())), c.delivered)
            << c.what;
    }
}

// Each read's entries are first set to the fill value; then only the whole samples of every channel that
// came behind the lead-in are converted, and with none the last block's volts and sums stay.
TEST(Tick, ConvertsOnlyTheWholeSamplesThatArrived) {
    const struct {
        const char* what;
        int32_t written; // entries the driver writes, of the 256 + 4096 asked for
        Arrival arrival;
        int32_t samples;
    } cases[] = {
        {"all", 256 + 4096, Arrival::Whole, 1024},
        {"half and a part of a sample", 256 + 2050, Arrival::Partial, 512},
        {"one whole sample", 256 + 4, Arrival::Partial, 1},
        {"less than a sample behind the lead-in", 256 + 3, Arrival::None, 0},
        {"part of the lead-in", 100, Arrival::None, 0},
        {"nothing", 0, Arrival::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDriver driver;
        bool filledBeforeTheRead = false;
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            filledBeforeTheRead =
                std::all_of(samples, samples + count, [](int32_t e) { return e == kNotDelivered; });
            for (int32_t i = 0; i < c.written; ++i) {
                samples[i] = i < 256 ? 0 : 1 << 22;
            }
        };
        driver.dataInResult = -3;
        AcquisitionState state = stateWith(4, 4096);
        std::fill(state.RawSamples.begin(), state.RawSamples.end(), 1);
        std::fill(state.Volts.begin(), state.Volts.end(), -1.0);
        state.VoltSums.samples = 99;
        EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);
        EXPECT_TRUE(filledBeforeTheRead);
        EXPECT_EQ(driver.calls, driver.tickCalls(256 + 4096));
        const BlockArrival& read = state.LastRead;
        EXPECT_EQ(read.arrival, c.arrival);
        EXPECT_EQ(read.requested, 256 + 4096);
        EXPECT_EQ(read.delivered, c.written);
        EXPECT_EQ(read.result, -3);
        EXPECT_EQ(read.samplesPerChannel, c.samples);
        if (c.arrival == Arrival::None) {
            EXPECT_EQ(state.Volts[0], -1.0);
            EXPECT_EQ(state.VoltSums.samples, 99);
            continue;
        }
        EXPECT_EQ(state.VoltSums.samples, c.samples);
        double sum = 0.0;
        for (int32_t k = 0; k < c.samples; ++k) {
            sum = 2.58 + sum;
        }
        EXPECT_EQ(state.VoltSums.perChannel[3], sum);
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(4 * c.samples - 1)], 2.58);
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(4 * c.samples)], -1.0); // not converted
    }
}
