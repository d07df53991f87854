/*
 * Checks one acquisition tick, from the driver calls to the volts and per-channel sums.
 * acquireBlock reads into RawSamples, records in LastRead what arrived and converts the whole
 * samples; the conversion tests skip the driver and call convertBlock on raw entries they place
 * themselves. Both rest on one layout: 256 lead-in entries, then the channels interleaved, so
 * sample k of channel c is read at 256 + k * channels + c and its volts stand 256 entries lower.
 * Volts and sums are compared exactly, so the expected values must be calculated in the same order
 * of operations as the formula.
 */
#include "acquisition/Tick.h"

#include "RecordingDriver.h"
#include "StateRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

using namespace xscale::acquisition;
using xscale::fakes::makeState;
using xscale::fakes::RecordingDriver;

// The read asks for the lead-in and the block together: with 2 channels that is 256 + 2048 = 2304
// entries.
TEST(Tick, MakesTheSevenCallsInOrderForTheLeadInAndTheBlock) {
    for (const int32_t channels : {2, 4, 8, 16}) {
        RecordingDriver driver;
        AcquisitionState state = makeState(channels, channels * 1024);
        EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);
        EXPECT_EQ(driver.calls, driver.tickCalls(256 + channels * 1024)) << channels << " channels";
        // The tick leaves the full scale at 5.16 V, the factor behind the expected volts of the
        // other tick tests.
        EXPECT_EQ(state.FullScaleVolts, 5.16);
    }
}

// An open that answers -1 gives no handle, so the tick must end without reading or closing.
TEST(Tick, AnUnpluggedDeviceStopsAfterTheOpen) {
    RecordingDriver driver;
    driver.openResults = {-1};
    AcquisitionState state = makeState(4, 4096);
    EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::NoHardware);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"QZT_OpenDevice(0)"});
}

TEST(Tick, RefusesABlockThatWouldNotFitBeforeAnyDriverCall) {
    struct Case {
        int32_t sampleCount;
        DeviceOutcome outcome;
    };
    // 999745 + 256 = 1000001 entries is the largest read allowed, and one more is refused.
    // INT32_MAX plus the lead-in would overflow an int32_t, so a wrapped sum must not pass the
    // limit. With -128 the total would be a plausible 128 entries, yet a negative block is refused
    // too.
    for (const Case c : {Case{999745, DeviceOutcome::Done}, Case{999746, DeviceOutcome::BlockRefused},
                         Case{std::numeric_limits<int32_t>::max(), DeviceOutcome::BlockRefused},
                         Case{-128, DeviceOutcome::BlockRefused}}) {
        RecordingDriver driver;
        AcquisitionState state = makeState(2, c.sampleCount);
        EXPECT_EQ(acquireBlock(driver, state), c.outcome) << c.sampleCount;
        if (c.outcome == DeviceOutcome::BlockRefused) {
            EXPECT_TRUE(driver.calls.empty()) << c.sampleCount;
        } else {
            // The read is the fifth of the seven calls.
            EXPECT_EQ(driver.calls.at(4), "QZT_DataIn(samples, 1000001, 7)");
        }
    }
}

// The two divisions together divide by 2^23, so a raw value of 2^23 gives exactly the full scale.
// For 1048576 the steps are 16, then 0.125, then 0.645 V.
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
    // Two channels share the block, so the even cases belong to channel 0 and the odd ones to
    // channel 1.
    AcquisitionState state = makeState(2, 128);
    state.FullScaleVolts = 5.16;
    // The lead-in is not zero, so a conversion that started too early would show in Volts[0],
    // where 0.0 is expected.
    for (int32_t i = 0; i < 256; ++i) {
        state.RawSamples[static_cast<std::size_t>(i)] = 999; // the lead-in, never used
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        state.RawSamples[256 + i] = cases[i].raw;
    }
    // Called directly, convertBlock does not look for gaps: INT32_MIN is turned into volts like
    // other values.
    convertBlock(state);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(state.Volts[i], cases[i].volts) << cases[i].raw;
    }
    // Channel 0: -2^23 at full scale, INT32_MAX past it; channel 1: 2^23 past it, INT32_MIN neither.
    EXPECT_EQ(state.VoltSums.atFullScale[0], 1);
    EXPECT_EQ(state.VoltSums.beyondFullScale[0], 1);
    EXPECT_EQ(state.VoltSums.atFullScale[1], 0);
    EXPECT_EQ(state.VoltSums.beyondFullScale[1], 1);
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
    // Dividing 2.5e-308 by 2^23 gives a subnormal number with fewer bits, so multiplying by a
    // folded factor would round where the formula does not. 3e-310 and 4.9e-324 are subnormal from
    // the start. 1e-300 is small too, but its quotient is still a normal number.
    for (const double fullScale : {5.16, 1.0, -7.5, 1e300, 1e-300, 2.5e-308, 3e-310, 4.9e-324, 0.0, -0.0}) {
        for (const int32_t channels : {2, 4, 8, 16, 3}) {
            AcquisitionState state = makeState(channels, channels * 16);
            state.FullScaleVolts = fullScale;
            // The eight values repeat through the block. With 8 or 16 channels each channel keeps
            // a single value, while with 3 channels the cycle shifts and every channel meets every
            // value.
            for (int32_t i = 0; i < state.SampleCount; ++i) {
                state.RawSamples[static_cast<std::size_t>(kLeadInCount + i)] =
                    entries[i % std::size(entries)];
            }
            convertBlock(state);
            for (int32_t i = 0; i < state.SampleCount; ++i) {
                const double expected = entries[i % std::size(entries)] / 65536.0 / 128.0 * fullScale;
                // Comparing bits tells 0.0 from -0.0, which == does not: raw 0 at a full scale of
                // -7.5 must give -0.0.
                ASSERT_EQ(std::bit_cast<uint64_t>(state.Volts[static_cast<std::size_t>(i)]),
                          std::bit_cast<uint64_t>(expected))
                    << "entry " << entries[i % std::size(entries)] << ", full scale " << fullScale << ", "
                    << channels << " channels";
            }
        }
    }
}

TEST(Conversion, ConvertsExactlyTheBlockAndLeavesLaterEntriesAlone) {
    AcquisitionState state = makeState(16, 128);
    state.FullScaleVolts = 5.16;
    // Both buffers are filled beyond the block, so an entry converted too many would change -1.0
    // to 5.16.
    std::fill(state.RawSamples.begin(), state.RawSamples.end(), 1 << 23);
    std::fill(state.Volts.begin(), state.Volts.end(), -1.0);
    convertBlock(state);
    EXPECT_EQ(state.Volts[127], 5.16);
    EXPECT_EQ(state.Volts[128], -1.0);

    // A negative count must convert nothing; taken as an unsigned size it would be huge. Volts[0]
    // is set back first because the conversion above has overwritten it.
    state.SampleCount = -128;
    state.Volts[0] = -1.0;
    convertBlock(state);
    EXPECT_EQ(state.Volts[0], -1.0);
}

TEST(Tick, ConvertsWhatTheDriverDeliveredIntoVolts) {
    RecordingDriver driver;
    // The lead-in's 256 entries divide evenly by four, so i % 4 is the channel. Channel 0 gets
    // 2^20, an eighth of full scale or 0.645 V, and the others get -2^22, minus a half or -2.58 V.
    driver.fillSamples = [](int32_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = i < 256 ? 0 : (i % 4 == 0 ? 1048576 : -4194304);
        }
    };
    AcquisitionState state = makeState(4, 4096);
    acquireBlock(driver, state);
    EXPECT_EQ(state.Volts[0], 0.645);
    EXPECT_EQ(state.Volts[1], -2.58);
    EXPECT_EQ(state.Volts[4095], -2.58);
}

// The pass after the read against a plain one over the same entries: the entries before the first that
// still holds the fill, those that hold it wherever they are, and of the whole samples before it, each
// channel's volts, sum and samples at and past full scale. Blocks are looked through in stretches of 2048
// entries, so some cases sit on both sides of a stretch's edge.
TEST(Tick, OnePassTakesWhatCameAndCountsFullScaleAsAPlainPassDoes) {
    constexpr int32_t kFill = kNotDelivered;
    constexpr int32_t kLow = -(1 << 23);
    constexpr int32_t kHigh = (1 << 23) - 1;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // One run of equal entries laid over the ordinary samples. Runs are applied in the order
    // listed, and they must end within the read, since std::fill_n does not check.
    struct Set {
        int32_t first; // an entry of the read, the lead-in's 256 included
        int32_t count;
        int32_t value; // kFill: left unwritten
    };
    const struct {
        const char* what;
        int32_t channels;
        int32_t sampleCount;
        std::vector<Set> set;
    } cases[] = {
        // clang-format off
        // The converter's ends and what lies past them.
        {"ordinary samples",                   4, 4096,      {}},
        {"next to the ends",                   2, 2048,      {{256, 1, kLow + 1}, {257, 1, kHigh - 1}, {2000, 1, kHigh - 70000}}},
        {"clipped at each end",                4, 4096,      {{256 + 5, 1, kHigh}, {256 + 6, 3, kLow}, {256 + 4095, 1, kHigh}}},
        {"beyond each end",                    4, 4096,      {{256 + 1, 1, kHigh + 1}, {256 + 2, 1, kLow - 1}, {256 + 7, 2, kMax}, {256 + 9, 1, -kMax}}},
        {"every sample at or past full scale", 8, 8 * 1000,  {{256, 4000, kHigh}, {4256, 4000, -kMax}}},
        {"full scale in the lead-in only",     16, 16 * 1024, {{10, 5, kHigh}, {20, 1, kMax}}},
        {"three channels",                     3, 3 * 1000,  {{256 + 4, 1, kLow}, {256 + 5, 1, kHigh + 1}, {256 + 2999, 1, kMax}}},
        // Gaps, and full scale before and after them.
        {"clipped before and after a gap",     2, 2048,      {{256 + 10, 1, kHigh}, {256 + 600, 1, kFill}, {256 + 601, 1, kHigh}, {256 + 900, 3, kMax}}},
        {"a gap inside a sample",              16, 16 * 1024, {{256 + 16 * 300, 1, kLow}, {256 + 16 * 300 + 5, 1, kFill}}},
        {"at the ends of two stretches, a gap after them", 16, 16 * 1024,
                                                             {{256 + 2047, 1, kHigh}, {256 + 4095, 1, kLow}, {256 + 4096, 1, kFill}, {256 + 9000, 5, kFill}}},
        {"the first of a later stretch",       2, 2 * 5000,  {{256 + 8191, 1, kLow}, {256 + 8192, 1, kFill}}},
        {"past full scale in the last, shorter stretch", 2, 2 * 5000, {{256 + 9990, 1, kMax}}},
        {"in the second frame of a group of two", 4, 4 * 1024, {{256 + 4 * 100, 1, kHigh}, {256 + 4 * 101 + 2, 1, kFill}}},
        {"an odd frame at the end",            2, 2 * 1001,  {{256 + 2001, 1, kHigh}}},
        {"the fill in an odd frame at the end", 4, 4 * 1001, {{256 + 4000, 1, kLow}, {256 + 4003, 1, kFill}}},
        {"one in every stretch",               4, 4 * 2048,  {{256 + 100, 1, kFill}, {256 + 2148, 1, kFill}, {256 + 4196, 1, kFill}, {256 + 8000, 1, kFill}}},
        {"in the lead-in",                     4, 4096,      {{100, 1, kFill}, {300, 1, kHigh}}},
        {"the lead-in's last entry",           4, 4096,      {{255, 1, kFill}}},
        {"the block's first entry",            8, 8 * 512,   {{256, 1, kFill}, {257, 7, kMax}}},
        {"after the last whole sample",        3, 3 * 1000 + 2, {{256 + 3000, 1, kHigh}, {256 + 3001, 1, kFill}}},
        {"the last entry",                     2, 2048,      {{256 + 2047, 1, kFill}}},
        {"nothing written",                    4, 4096,      {{0, 256 + 4096, kFill}}},
        {"no sample asked for",                4, 0,         {{0, 256, kFill}}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t requested = 256 + c.sampleCount;
        std::vector<int32_t> held(static_cast<std::size_t>(requested));
        // The unsigned product wraps without undefined behaviour and scatters the values the same
        // way on every run. They lie from -2^22 to 2^22 - 1, so full-scale samples and gaps come
        // only from the case's own sets.
        for (int32_t i = 0; i < requested; ++i) {
            // Ordinary samples, within half the converter's range.
            held[static_cast<std::size_t>(i)] =
                static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u % (1u << 23)) - (1 << 22);
        }
        for (const Set& set : c.set) {
            std::fill_n(held.begin() + set.first, set.count, set.value);
        }
        RecordingDriver driver;
        // Entries that hold the fill in the model are skipped, not written, so the tick finds
        // there whatever it had put in the buffer before the read.
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            // A failing ASSERT here returns from the lambda only, and the test itself goes on with
            // a read that delivered nothing.
            ASSERT_EQ(count, requested);
            for (int32_t i = 0; i < count; ++i) {
                if (held[static_cast<std::size_t>(i)] != kFill) {
                    samples[i] = held[static_cast<std::size_t>(i)];
                }
            }
        };
        AcquisitionState state = makeState(c.channels, c.sampleCount);
        // The -1.0 and the 99 are markers: where they survive, the tick has left the volts or the
        // sums of the last block alone.
        std::fill(state.Volts.begin(), state.Volts.end(), -1.0);
        state.VoltSums.samples = 99;
        ASSERT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);

        // Without a gap std::find returns the end, and delivered is then the whole request.
        const auto delivered =
            static_cast<int32_t>(std::find(held.begin(), held.end(), kFill) - held.begin());
        // This counts gaps anywhere, so it need not add up with delivered to the request. With one
        // gap in every stretch, 356 entries come before the first gap and 4 are missing, out of
        // 8448.
        const auto notDelivered = static_cast<int32_t>(std::count(held.begin(), held.end(), kFill));
        const int32_t blockSamples = c.sampleCount / c.channels;
        // The division drops a partly delivered sample: a gap at block entry 4805 of 16 channels
        // leaves 300. The clamp turns a gap in the lead-in into 0, where (100 - 256) / 4 would be
        // -39. With 3002 entries for three channels a gap at block entry 3001 still leaves all
        // 1000 samples, so the read counts as whole.
        const int32_t samples = std::clamp((delivered - 256) / c.channels, 0, blockSamples);
        const BlockArrival& read = state.LastRead;
        EXPECT_EQ(read.delivered, delivered);
        EXPECT_EQ(read.notDelivered, notDelivered);
        EXPECT_EQ(read.samplesPerChannel, samples);
        EXPECT_EQ(read.arrival, samples == blockSamples ? Arrival::Whole
                                : samples > 0           ? Arrival::Partial
                                                        : Arrival::None);
        // Nothing was converted, so the marks must still be there and there are no new sums to
        // compare.
        if (read.arrival == Arrival::None) {
            EXPECT_EQ(state.Volts[0], -1.0);
            EXPECT_EQ(state.VoltSums.samples, 99);
            continue;
        }
        // The case that asks for no sample gets here as well: 0 of 0 samples counts as Whole, so
        // the sums are replaced by empty ones and not kept.
        EXPECT_EQ(state.VoltSums.samples, samples);
        for (int32_t channel = 0; channel < c.channels; ++channel) {
            double sum = 0.0;
            int32_t atFullScale = 0;
            int32_t beyond = 0;
            for (int32_t k = 0; k < samples; ++k) {
                const std::size_t i = static_cast<std::size_t>(k * c.channels + channel);
                const int32_t raw = held[256 + i];
                const double volts = raw / 65536.0 / 128.0 * 5.16;
                ASSERT_EQ(std::bit_cast<uint64_t>(state.Volts[i]), std::bit_cast<uint64_t>(volts)) << i;
                // Floating-point sums depend on the order, so the plain pass adds from k = 0
                // upwards as the tick must.
                sum = volts + sum;
                // The two counts exclude each other: a sample exactly at an end is full scale, one
                // step further is beyond. The fill cannot turn up here because the loop stops
                // before the first gap.
                atFullScale += raw == kLow || raw == kHigh ? 1 : 0;
                beyond += raw < kLow || raw > kHigh ? 1 : 0;
            }
            const auto at = static_cast<std::size_t>(channel);
            EXPECT_EQ(state.VoltSums.perChannel[at], sum) << "channel " << channel;
            EXPECT_EQ(state.VoltSums.atFullScale[at], atFullScale) << "channel " << channel;
            EXPECT_EQ(state.VoltSums.beyondFullScale[at], beyond) << "channel " << channel;
        }
        // After a whole block this is the entry just behind it, so Volts has to be longer than the
        // block.
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(samples * c.channels)], -1.0); // not converted
    }
}

// What the readout tells from the volts is what the tick counts from the raw samples, on the vector path
// and the generic one.
TEST(Conversion, TheVoltsTellTheSameRangeAsTheRawSamples) {
    constexpr int32_t kLow = -(1 << 23);
    constexpr int32_t kHigh = (1 << 23) - 1;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t raw;
        SampleRange range;
    } cases[] = {
        {0, SampleRange::Within},         {kLow + 1, SampleRange::Within}, {kHigh - 1, SampleRange::Within},
        {kLow, SampleRange::FullScale},   {kHigh, SampleRange::FullScale}, {kLow - 1, SampleRange::Beyond},
        {kHigh + 1, SampleRange::Beyond}, {kMax, SampleRange::Beyond},     {-kMax, SampleRange::Beyond},
    };
    for (const int32_t channels : {2, 3}) {
        AcquisitionState state = makeState(channels, channels * 16);
        // rangeOfVolts gets no full scale, only the volts, so they must have been converted with
        // kFullScaleVolts for the ends to match.
        state.FullScaleVolts = kFullScaleVolts;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            state.RawSamples[kLeadInCount + i] = cases[i].raw;
        }
        convertBlock(state);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(rangeOf(cases[i].raw), cases[i].range) << cases[i].raw;
            // Neighbouring raw values lie about 6.2e-7 V apart, far more than a double rounds at
            // this size, so even one step beside an end is told apart.
            EXPECT_EQ(rangeOfVolts(state.Volts[i]), cases[i].range) << cases[i].raw << ", " << channels;
        }
    }
    EXPECT_EQ(rangeOf(kNotDelivered), SampleRange::Within); // the fill marks a gap, never a sample
}

// Each read's entries are first set to the fill value; then only the whole samples of every channel that
// came behind the lead-in are converted, and with none the last block's volts and sums stay.
TEST(Tick, ConvertsOnlyTheWholeSamplesThatArrived) {
    const struct {
        const char* what;
        // The driver writes a run from the start without gaps. For 256 + 2050 entries, 2050 / 4
        // gives 512 whole samples, and the two entries left over are not converted.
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
            // The buffer has to be looked at inside the read, the moment between the tick's
            // filling and the driver's writing.
            filledBeforeTheRead =
                std::all_of(samples, samples + count, [](int32_t e) { return e == kNotDelivered; });
            for (int32_t i = 0; i < c.written; ++i) {
                samples[i] = i < 256 ? 0 : 1 << 22;
            }
        };
        // The driver's result is recorded but decides nothing here: with -3 the outcome is still
        // Done and a full read is still Whole.
        driver.dataInResult = -3;
        AcquisitionState state = makeState(4, 4096);
        // Old raw entries of 1 would pass for delivered samples if the tick did not set the fill
        // before reading.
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
        // The entries written are an unbroken run, so here the two counts do add up to the
        // request.
        EXPECT_EQ(read.notDelivered, 256 + 4096 - c.written);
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
            // Added one by one, because 2.58 * samples could round differently from the running
            // sum.
            sum = 2.58 + sum;
        }
        EXPECT_EQ(state.VoltSums.perChannel[3], sum);
        // This is channel 3 of the last whole sample; the entry after it would begin the next one.
        // 2^22 is half of full scale, hence 2.58 V.
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(4 * c.samples - 1)], 2.58);
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(4 * c.samples)], -1.0); // not converted
    }
}

// Entries the driver leaves untouched inside the block: only the whole samples before the first of them
// are converted and summed, whatever came after it.
TEST(Tick, ConvertsOnlyTheWholeSamplesBeforeTheFirstGap) {
    // The gaps of a case must be in rising order and must not overlap: the first one gives the
    // expected delivered count, and their lengths are added up for the missing entries.
    struct Gap {
        int32_t first;
        int32_t length;
    };
    const struct {
        const char* what;
        int32_t channels;
        std::vector<Gap> gaps; // entries left untouched, lead-in included
        // A gap from entry 1256 leaves 1000 block entries before it, which are 500 samples of two
        // channels; the 48 entries that arrive after it are not used. A gap in the lead-in gives 0
        // even when the whole block came.
        int32_t samples;       // whole samples of every channel before the first gap
    } cases[] = {
        {"at the start", 2, {{0, 1}}, 0},
        {"in the lead-in only", 16, {{100, 50}}, 0},
        {"at the block's first entry", 2, {{256, 1}}, 0},
        {"a thousand in the middle", 2, {{1256, 1000}}, 500},
        {"one entry inside a sample", 16, {{256 + 16 * 300 + 5, 1}}, 300},
        {"two, then more later", 16, {{256 + 16 * 10, 2}, {256 + 16 * 900, 16}}, 10},
        {"the last entry", 2, {{256 + 2048 - 1, 1}}, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t requested = 256 + c.channels * 1024;
        int32_t untouched = 0;
        for (const Gap& gap : c.gaps) {
            untouched += gap.length;
        }
        RecordingDriver driver;
        // Channel c's sample k reads (c + 1) / 8 + k / 4096 of full scale: a later sample changes the sums.
        const auto raw = [&](int32_t i) {
            return ((i - 256) % c.channels + 1) * (1 << 20) + (i - 256) / c.channels * 2048;
        };
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                // The end of a gap is exclusive: one of length 50 from 100 covers entries 100 to
                // 149.
                const bool skipped = std::any_of(c.gaps.begin(), c.gaps.end(), [i](const Gap& gap) {
                    return i >= gap.first && i < gap.first + gap.length;
                });
                if (!skipped) {
                    samples[i] = i < 256 ? 0 : raw(i);
                }
            }
        };
        AcquisitionState state = makeState(c.channels, c.channels * 1024);
        std::fill(state.Volts.begin(), state.Volts.end(), -1.0);
        state.VoltSums.samples = 99;
        EXPECT_EQ(acquireBlock(driver, state), DeviceOutcome::Done);
        const BlockArrival& read = state.LastRead;
        EXPECT_EQ(read.requested, requested);
        // Delivered counts up to the first gap only, even when later entries arrived.
        EXPECT_EQ(read.delivered, c.gaps.front().first);
        EXPECT_EQ(read.notDelivered, untouched);
        EXPECT_EQ(read.samplesPerChannel, c.samples);
        EXPECT_EQ(read.arrival, c.samples > 0 ? Arrival::Partial : Arrival::None);
        if (c.samples == 0) {
            EXPECT_EQ(state.Volts[0], -1.0);
            EXPECT_EQ(state.VoltSums.samples, 99);
            continue;
        }
        EXPECT_EQ(state.VoltSums.samples, c.samples);
        for (int32_t channel = 0; channel < c.channels; ++channel) {
            double sum = 0.0;
            for (int32_t k = 0; k < c.samples; ++k) {
                // Adding 256 turns the block position into the read position that raw expects, so
                // this recalculates what the driver wrote.
                sum = raw(256 + k * c.channels + channel) / 65536.0 / 128.0 * 5.16 + sum;
            }
            EXPECT_EQ(state.VoltSums.perChannel[static_cast<std::size_t>(channel)], sum)
                << "channel " << channel;
        }
        EXPECT_EQ(state.Volts[static_cast<std::size_t>(c.channels * c.samples)], -1.0); // not converted
    }
}
