/*
 * Checks the mean of each channel and the text in which volts are shown. channelMeans works from
 * the sums convertBlock leaves in the state, so a test fills RawSamples behind the lead-in,
 * converts and only then asks for means through convertedBlock. The formatting tests need no block
 * and check rounding, the sign of zero and independence from the process locale.
 */
#include "display/ChannelAverages.h"

#include "StateRecords.h"
#include "acquisition/Tick.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>

using namespace xscale::acquisition;
using xscale::display::channelMeans;
using xscale::display::ChannelMeans;
using xscale::display::formatVolts;

// The means come from the sums that the conversion leaves, so each test converts a raw block.
AcquisitionState stateWithBlock(int32_t channels, int32_t sampleCount, double fullScale) {
    // Sets the counts and the factor for the volts only; the caller still has to fill in raw
    // samples and convert.
    AcquisitionState state = xscale::fakes::makeState(channels, sampleCount);
    state.FullScaleVolts = fullScale;
    return state;
}

TEST(ChannelMeans, AveragesEachChannelOverItsSamples) {
    // A full scale of 2^23 cancels the division by 2^23. Channel c then holds c to c + 7, whose
    // mean is c + 3.5.
    AcquisitionState state = stateWithBlock(16, 128, 8388608.0); // 8 samples a channel, volts = raw
    for (int32_t k = 0; k < 8; ++k) {
        for (int32_t c = 0; c < 16; ++c) {
            state.RawSamples[static_cast<std::size_t>(kLeadInCount + k * 16 + c)] = c + k; // c .. c + 7
        }
    }
    // If this entry were included, it would raise the mean of channel 0 enormously.
    state.RawSamples[kLeadInCount + 128] = 1 << 30; // beyond the block
    convertBlock(state);
    ChannelMeans means{};
    ASSERT_TRUE(channelMeans(convertedBlock(state), means));
    for (int32_t c = 0; c < 16; ++c) {
        EXPECT_EQ(means[static_cast<std::size_t>(c)], c + 3.5);
    }
}

// Volts of every size and sign, whose sum rounds differently in another order: each channel's mean is its
// volts added from k = 0 upwards, whichever way the conversion runs for that channel count.
TEST(ChannelMeans, SumsInRisingOrderLikeOneChannelAtATime) {
    for (const int32_t channels : {2, 4, 8, 16, 3}) {
        AcquisitionState state = stateWithBlock(channels, channels * 1024, 5.16);
        // Seeding with the channel count gives the same block on every run.
        std::mt19937 random(static_cast<unsigned>(channels));
        for (int32_t i = 0; i < state.SampleCount; ++i) {
            const auto bits = static_cast<int32_t>(random());
            // Shifting by 0 to 30 bits keeps the sign and spreads the sizes widely, which makes
            // the rounding depend on the order.
            state.RawSamples[static_cast<std::size_t>(kLeadInCount + i)] = bits >> (random() % 31);
        }
        convertBlock(state);
        ChannelMeans means{};
        ASSERT_TRUE(channelMeans(convertedBlock(state), means));
        bool orderShows = false;
        for (int32_t c = 0; c < channels; ++c) {
            double rising = 0.0;
            double falling = 0.0;
            for (int32_t k = 0; k < 1024; ++k) {
                rising = state.Volts[static_cast<std::size_t>(k * channels + c)] + rising;
                falling = state.Volts[static_cast<std::size_t>((1023 - k) * channels + c)] + falling;
            }
            // Dividing by 1024, a power of two, adds no rounding here, so an exact comparison
            // tests the sum itself.
            EXPECT_EQ(means[static_cast<std::size_t>(c)], rising / 1024)
                << channels << " channels, channel " << c;
            orderShows = orderShows || rising != falling;
        }
        // If both orders gave equal sums in every channel, the comparison above would prove
        // nothing about the order.
        EXPECT_TRUE(orderShows) << "the block sums the same in either order";
    }
}

TEST(ChannelMeans, ABlockWithoutSamplesHasNoMean) {
    AcquisitionState state = stateWithBlock(4, 4096, 5.16);
    // A full block is converted first, so the later failures show that an empty conversion
    // replaces its sums instead of leaving them in use.
    convertBlock(state);
    ChannelMeans means{};
    ASSERT_TRUE(channelMeans(convertedBlock(state), means));
    for (const int32_t sampleCount : {0, 2, -128}) { // 2 entries hold no whole sample of four channels
        state.SampleCount = sampleCount;
        convertBlock(state);
        EXPECT_FALSE(channelMeans(convertedBlock(state), means)) << sampleCount;
    }
    EXPECT_FALSE(channelMeans(convertedBlock(AcquisitionState{}), means)) << "no block converted yet";
}

TEST(FormatVolts, ShowsFiveDecimalsAndTheUnit) {
    // Values that round to zero lose their minus sign, as -0.000004 does, while 0.000006 rounds up
    // to the last decimal.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.50000V"},   {-0.25, "-0.25000V"},     {5.16, "5.16000V"},     {0.0, "0.00000V"},
        {-0.0, "0.00000V"},  {-0.000004, "0.00000V"},  {0.000006, "0.00001V"}, {-2.58, "-2.58000V"},
        {0.645, "0.64500V"}, {12.345678, "12.34568V"}, {-5.16, "-5.16000V"},
    };
    for (const auto& [volts, shown] : cases) {
        EXPECT_EQ(formatVolts(volts), shown) << volts;
    }
}

TEST(FormatVolts, IgnoresTheLocalesDecimalComma) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string restore = previous ? previous : "C";
    // The first name that is installed takes effect and stops the search; a failed call leaves the
    // locale as it was, so skipping needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") &&
        !std::setlocale(LC_NUMERIC, "German_Germany.1252")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // EXPECT lets the test go on after a failure, so the process-wide locale is still put back for
    // the tests that follow.
    EXPECT_EQ(formatVolts(1.5), "1.50000V");
    std::setlocale(LC_NUMERIC, restore.c_str());
}
