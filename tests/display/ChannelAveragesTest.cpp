#include "ui/ChannelAverages.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace xscale::acquisition;
using xscale::ui::channelMeans;
using xscale::ui::ChannelMeans;
using xscale::ui::formatVolts;

TEST(ChannelMeans, AveragesEachChannelOverItsSamples) {
    AcquisitionState state;
    state.ChannelCount = 16;
    state.SampleCount = 128; // 8 samples a channel
    for (int32_t k = 0; k < 8; ++k) {
        for (int32_t c = 0; c < 16; ++c) {
            state.Volts[static_cast<std::size_t>(k * 16 + c)] = c + k; // channel c: c .. c + 7
        }
    }
    state.Volts[128] = 1e9; // beyond the block
    ChannelMeans means{};
    ASSERT_TRUE(channelMeans(state, means));
    for (int32_t c = 0; c < 16; ++c) {
        EXPECT_EQ(means[static_cast<std::size_t>(c)], c + 3.5);
    }
}

TEST(ChannelMeans, SumsInRisingOrderLikeOneChannelAtATime) {
    AcquisitionState state;
    state.ChannelCount = 2;
    state.SampleCount = 2048;
    double expected = 0.0;
    for (int32_t k = 0; k < 1024; ++k) {
        const double v = (k % 7) * 0.1 + 1e-9 * k;
        state.Volts[static_cast<std::size_t>(2 * k + 1)] = v;
        expected = v + expected;
    }
    ChannelMeans means{};
    ASSERT_TRUE(channelMeans(state, means));
    EXPECT_EQ(means[1], expected / 1024);
}

TEST(ChannelMeans, ABlockWithoutSamplesHasNoMean) {
    AcquisitionState state;
    state.ChannelCount = 4;
    state.SampleCount = 0;
    ChannelMeans means{};
    EXPECT_FALSE(channelMeans(state, means));
}

TEST(FormatVolts, ShowsFiveDecimalsAndTheUnit) {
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
    const std::string restore = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") &&
        !std::setlocale(LC_NUMERIC, "German_Germany.1252")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    EXPECT_EQ(formatVolts(1.5), "1.50000V");
    std::setlocale(LC_NUMERIC, restore.c_str());
}
