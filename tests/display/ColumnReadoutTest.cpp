#include "display/ColumnReadout.h"

#include "SignalBlocks.h"
#include "display/ChannelColours.h"
#include "display/WaveformRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace xscale::display;
using xscale::acquisition::AcquisitionState;
using xscale::testing::blockOf;
using xscale::testing::kLargestBlock;
using xscale::testing::Signal;

struct Fixture {
    const char* name;
    Signal signal;
    int channels;
    int sampleCount; // entries of all channels
    int width;       // device columns: 737 at 100 %, 1474 at 200 %
    double top;      // +5 or -5 V at the top, the other at the bottom
    // The samples across the plot; right 0: the whole block, from 0 to the samples per channel.
    double left = 0.0;
    double right = 0.0;
};

const Fixture kFixtures[] = {
    {"ConstantStartUp", Signal::Constant, 4, 4 * 1024, 737, 5},
    {"RisingStartUp", Signal::Rising, 2, 2 * 1024, 737, 5},
    {"FallingStartUpUpsideDown", Signal::Falling, 16, 16 * 1024, 737, -5},
    {"SpikeStartUp", Signal::Spike, 2, 2 * 1024, 737, 5},
    {"SpikeOneSampleOnEachColumnEdge", Signal::Spike, 4, 4 * 737, 737, 5},
    {"FullScaleAt200Percent", Signal::FullScale, 2, 2 * 1024, 1474, 5},
    {"RisingFewSamples", Signal::Rising, 16, 128, 737, 5},
    {"RisingLargest", Signal::Rising, 2, kLargestBlock, 737, 5},
    {"SpikeLargestUpsideDown", Signal::Spike, 16, kLargestBlock, 737, -5},
    {"RandomWalkLargestAt200Percent", Signal::RandomWalk, 16, kLargestBlock, 1474, 5},
    {"RandomWalkLargestAt200PercentUpsideDown", Signal::RandomWalk, 2, kLargestBlock, 1474, -5},
    // One sample a channel, in the first column: a dot, read there.
    {"OneSampleEach", Signal::Constant, 16, 16, 737, 5},
    {"OneSampleEachAt200PercentUpsideDown", Signal::Spike, 2, 2, 1474, -5},
    // Zoomed views: part of the block, its edges between samples or on them, at the block's last sample.
    {"RisingZoomedInsideOneSegment", Signal::Rising, 2, 2 * 1024, 737, 5, 100.25, 100.75},
    {"RandomWalkLargestZoomedToTenSamplesFromBetweenTwo", Signal::RandomWalk, 16, kLargestBlock, 1474, 5,
     1000.5, 1010.5},
    {"FullScaleZoomedToTenSamples", Signal::FullScale, 2, 2 * 1024, 737, -5, 1000, 1010},
    {"SpikeZoomedToEndAtTheLastSample", Signal::Spike, 4, 4 * 1024, 1474, 5, 1013, 1023},
    {"RisingZoomedToStartAtTheLastSample", Signal::Rising, 16, 16 * 1024, 737, 5, 1023, 1033},
    {"RandomWalkLargestZoomedToAnEighth", Signal::RandomWalk, 2, kLargestBlock, 737, -5, 187440, 249920},
};

class ReadoutOfEachBlock : public testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        const Fixture& f = GetParam();
        state = blockOf(f.signal, f.channels, f.sampleCount);
        samples = state->VoltSums.samples;
        block = ChannelBlock{state->Volts.data(), f.channels, samples};
        coordinates = f.right == 0.0 ? PlotCoordinates{0.0, f.top, static_cast<double>(samples), -f.top}
                                     : PlotCoordinates{f.left, f.top, f.right, -f.top};
    }
    double volts(int k, int c) const {
        return state->Volts[static_cast<std::size_t>(k * GetParam().channels + c)];
    }
    // Device x by the line rule: the sample number rounded to float, then scaled in double and held
    // within 1e9 pixels.
    double xOf(int k) const {
        return std::clamp((static_cast<double>(static_cast<float>(k)) - coordinates.left) * GetParam().width /
                              (coordinates.right - coordinates.left),
                          -1e9, 1e9);
    }

    std::unique_ptr<AcquisitionState> state;
    int samples = 0;
    ChannelBlock block{};
    PlotCoordinates coordinates;
};

// Every sample put into its column one by one, against what the readout finds for each column.
TEST_P(ReadoutOfEachBlock, ColumnsHoldTheirSamplesExtremesAsABruteForcePassFindsThem) {
    const Fixture& f = GetParam();
    struct Column {
        int first = -1;
        int end = -1;
        std::vector<double> lowest, highest;
    };
    std::vector<Column> columns(static_cast<std::size_t>(f.width));
    // The last sample left of the plot, where a zoomed view starts between samples.
    int lastSample = -1;
    for (int k = 0; k < samples; ++k) {
        const int c = static_cast<int>(std::floor(xOf(k)));
        if (c < 0) {
            lastSample = k;
            continue;
        }
        if (c >= f.width) {
            break;
        }
        Column& column = columns[static_cast<std::size_t>(c)];
        if (column.first < 0) {
            column =
                Column{k, k, std::vector<double>(f.channels, 1e300), std::vector<double>(f.channels, -1e300)};
        }
        column.end = k + 1;
        for (int ch = 0; ch < f.channels; ++ch) {
            column.lowest[ch] = std::min(column.lowest[ch], volts(k, ch));
            column.highest[ch] = std::max(column.highest[ch], volts(k, ch));
        }
    }
    for (int c = 0; c < f.width; ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        const ColumnReading reading = readColumn(coordinates, f.width, block, c);
        // The time of the column's middle within the block.
        EXPECT_DOUBLE_EQ(reading.seconds,
                         (coordinates.left + (c + 0.5) * (coordinates.right - coordinates.left) / f.width) /
                             32000);
        const Column& expected = columns[static_cast<std::size_t>(c)];
        if (expected.first >= 0) {
            ASSERT_EQ(reading.holds,
                      expected.end - expected.first == 1 ? ColumnHolds::OneSample : ColumnHolds::Samples);
            ASSERT_EQ(reading.samples.first, expected.first);
            ASSERT_EQ(reading.samples.end, expected.end);
            for (int ch = 0; ch < f.channels; ++ch) {
                ASSERT_EQ(reading.lowest[ch], expected.lowest[ch]) << "channel " << ch;
                ASSERT_EQ(reading.highest[ch], expected.highest[ch]) << "channel " << ch;
            }
            lastSample = expected.end - 1;
        } else if (lastSample >= 0 && lastSample + 1 < samples) {
            // The line from the last sample before the column to the next, at the column's middle.
            const int before = lastSample;
            ASSERT_EQ(reading.holds, ColumnHolds::BetweenSamples);
            ASSERT_EQ(reading.samples.first, before);
            ASSERT_EQ(reading.samples.end, before + 2);
            const double fraction = (c + 0.5 - xOf(before)) / (xOf(before + 1) - xOf(before));
            for (int ch = 0; ch < f.channels; ++ch) {
                const double v0 = volts(before, ch);
                const double v1 = volts(before + 1, ch);
                ASSERT_EQ(reading.lowest[ch], v0 + (v1 - v0) * fraction);
                ASSERT_EQ(reading.highest[ch], reading.lowest[ch]);
                ASSERT_TRUE(std::min(v0, v1) <= reading.lowest[ch] && reading.lowest[ch] <= std::max(v0, v1));
            }
        } else {
            ASSERT_EQ(reading.holds, ColumnHolds::NoLine);
        }
    }
}

// What the panel says can be checked on the picture: in each column the line rule lights every row from
// the readout's lowest to its highest sample (and, beyond them, up to where the line crosses the column's
// edges); a column without samples lights the row of the line's value at its middle; one beyond the
// line's end lights nothing.
TEST_P(ReadoutOfEachBlock, TheRendererLightsTheRowsOfWhatTheReadoutSays) {
    const Fixture& f = GetParam();
    constexpr int kHeight = 369;
    constexpr uint32_t kLine = 0xff000000;
    const auto rowOf = [&](double v) {
        return static_cast<int>(std::floor((static_cast<double>(static_cast<float>(v)) - coordinates.top) *
                                           kHeight / (coordinates.bottom - coordinates.top)));
    };
    WaveformRenderer renderer;
    for (const int channel : {0, f.channels - 1}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        std::vector<double> alone(static_cast<std::size_t>(samples));
        for (int k = 0; k < samples; ++k) {
            alone[static_cast<std::size_t>(k)] = volts(k, channel);
        }
        std::vector<uint32_t> pixels(static_cast<std::size_t>(f.width) * kHeight, kPlotBackground);
        renderer.render(PixelView{pixels.data(), f.width, kHeight, f.width}, coordinates,
                        ChannelBlock{alone.data(), 1, samples}, &kLine);
        const auto lit = [&](int column, int row) {
            return pixels[static_cast<std::size_t>(row) * f.width + column] == kLine;
        };
        for (int c = 0; c < f.width; ++c) {
            const ColumnReading reading = readColumn(coordinates, f.width, block, c);
            if (reading.holds == ColumnHolds::NoLine) {
                for (int row = 0; row < kHeight; ++row) {
                    ASSERT_FALSE(lit(c, row)) << "column " << c << ", row " << row;
                }
                continue;
            }
            const int a = rowOf(reading.lowest[channel]);
            const int b = rowOf(reading.highest[channel]);
            for (int row = std::max(0, std::min(a, b)); row <= std::min(kHeight - 1, std::max(a, b)); ++row) {
                ASSERT_TRUE(lit(c, row)) << "column " << c << ", row " << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReadoutOfEachBlock, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             return std::string(info.param.name);
                         });

// A sample exactly on a column's edge belongs to the column on its right; the one exactly on the plot's
// right edge to no column.
TEST(SamplesInColumn, EachSampleInOneColumnHalfOpenAtTheRight) {
    const PlotCoordinates coordinates{0, 5, 737, -5};
    EXPECT_EQ(samplesInColumn(coordinates, 737, 738, 0).first, 0);
    EXPECT_EQ(samplesInColumn(coordinates, 737, 738, 0).end, 1);
    EXPECT_EQ(samplesInColumn(coordinates, 737, 738, 736).first, 736);
    EXPECT_EQ(samplesInColumn(coordinates, 737, 738, 736).end, 737);
    // Two device columns a sample at 200 %.
    EXPECT_EQ(
        samplesInColumn(coordinates, 1474, 738, 9).end - samplesInColumn(coordinates, 1474, 738, 9).first, 0);
    EXPECT_EQ(samplesInColumn(coordinates, 1474, 738, 10).first, 5);
    // No x range, no samples.
    EXPECT_EQ(samplesInColumn(PlotCoordinates{0, 5, 0, -5}, 737, 738, 3).end, 0);
}

// The middle of the column, in seconds from the block's first sample, with the decimals that still tell
// one column from the next and no more.
TEST(ReadColumn, TimeOfTheColumnsMiddleToTheDigitsAColumnResolves) {
    const struct {
        int samples;
        int width;
        int column;
        const char* shown;
    } cases[] = {
        {1024, 737, 0, "0.00002"},                                   // the start-up block: 43 us a column
        {1024, 737, 736, "0.03198"},  {1024, 1474, 1473, "0.03199"}, // 22 us a column at 200 %
        {499840, 737, 368, "7.81"},   // the buffers' largest block with 2 channels: 21 ms a column
        {62480, 1474, 1000, "1.325"}, // and with 16, at 200 %
        {8, 737, 0, "0.0000002"},     // the shortest block: 0.34 us a column
        {8, 737, 736, "0.0002498"},
    };
    for (const auto& c : cases) {
        const std::vector<double> volts(static_cast<std::size_t>(c.samples), 0.0);
        const ColumnReading reading = readColumn(PlotCoordinates{0, 5, double(c.samples), -5}, c.width,
                                                 ChannelBlock{volts.data(), 1, c.samples}, c.column);
        EXPECT_EQ(formatSeconds(reading.seconds, reading.decimals), c.shown)
            << c.samples << " samples on " << c.width << " columns, column " << c.column;
    }
}

// The panel beside the pointer at every edge and corner of the plot: inside it, never over the pointer,
// to its right unless there is no room there, and below the rows kept for the notice where that fits.
TEST(PlacePanel, StaysInsideThePlotAndOffThePointer) {
    constexpr int kWidth = 737;
    constexpr int kHeight = 369;
    constexpr int kGap = 16;
    const struct {
        int panelWidth;
        int panelHeight;
        int reserved;
    } panels[] = {{150, 80, 0}, {220, 300, 0}, {150, 80, 44}, {220, 300, 44}, {220, 300, 120}};
    for (const auto& p : panels) {
        for (const int x :
             {0, 1, kWidth / 2, kWidth - 1 - kGap - p.panelWidth, kWidth - kGap - p.panelWidth, kWidth - 1}) {
            for (const int y : {0, 1, kHeight / 2, kHeight - 2, kHeight - 1}) {
                SCOPED_TRACE(std::to_string(p.panelWidth) + "x" + std::to_string(p.panelHeight) + " below " +
                             std::to_string(p.reserved) + ", pointer at " + std::to_string(x) + ", " +
                             std::to_string(y));
                const PanelPlace place =
                    placePanel(kWidth, kHeight, x, y, p.panelWidth, p.panelHeight, kGap, p.reserved);
                EXPECT_GE(place.left, 0);
                EXPECT_GE(place.top, 0);
                EXPECT_LE(place.left + p.panelWidth, kWidth);
                EXPECT_LE(place.top + p.panelHeight, kHeight);
                const bool onTheRight = x + kGap + p.panelWidth <= kWidth;
                EXPECT_EQ(place.left, onTheRight ? x + kGap : x - kGap - p.panelWidth);
                if (p.reserved + p.panelHeight <= kHeight) {
                    EXPECT_GE(place.top, p.reserved);
                } else {
                    EXPECT_EQ(place.top,
                              kHeight - p.panelHeight); // as little of the notice covered as can be
                }
                if (y - p.panelHeight / 2 >= p.reserved && y + (p.panelHeight + 1) / 2 <= kHeight) {
                    EXPECT_EQ(place.top, y - p.panelHeight / 2);
                }
            }
        }
    }
}

// A key moved the cursor away from the pointer resting on the plot: the panel, at the pointer's height, goes
// beside the cursor on its side away from the pointer where that fits and leaves the pointer uncovered,
// and is never over the pointer, wherever the two are; with the cursor under the pointer, it goes where
// placePanel puts it.
TEST(PlacePanel, BesideTheCursorAndOffThePointer) {
    constexpr int kWidth = 737;
    constexpr int kHeight = 369;
    constexpr int kGap = 16;
    const int places[] = {0, 1, 30, 200, kWidth / 2, kWidth - 200, kWidth - 30, kWidth - 1};
    for (const auto& [panelWidth, panelHeight] : {std::pair{150, 80}, std::pair{220, 300}}) {
        for (const int cursor : places) {
            for (const int pointer : places) {
                for (const int y : {0, kHeight / 2, kHeight - 1}) {
                    SCOPED_TRACE(std::to_string(panelWidth) + "x" + std::to_string(panelHeight) +
                                 ", cursor " + std::to_string(cursor) + ", pointer at " +
                                 std::to_string(pointer) + ", " + std::to_string(y));
                    const PanelPlace place = placePanelBesideCursor(kWidth, kHeight, cursor, pointer, y,
                                                                    panelWidth, panelHeight, kGap, 0);
                    EXPECT_TRUE(place.left >= 0 && place.left + panelWidth <= kWidth);
                    EXPECT_TRUE(place.top >= 0 && place.top + panelHeight <= kHeight);
                    const auto covers = [&](int x) { return x >= place.left && x < place.left + panelWidth; };
                    const bool rowsCover = y >= place.top && y < place.top + panelHeight;
                    EXPECT_FALSE(rowsCover && covers(pointer));
                    const PanelPlace besidePointer =
                        placePanel(kWidth, kHeight, pointer, y, panelWidth, panelHeight, kGap, 0);
                    if (cursor == pointer) {
                        EXPECT_EQ(place.left, besidePointer.left);
                        EXPECT_EQ(place.top, besidePointer.top);
                        continue;
                    }
                    const int away = pointer > cursor ? cursor - kGap - panelWidth : cursor + kGap;
                    const bool awayFree = away >= 0 && away + panelWidth <= kWidth &&
                                          !(rowsCover && pointer >= away && pointer < away + panelWidth);
                    if (awayFree) {
                        EXPECT_EQ(place.left, away);
                    }
                    if (place.left != besidePointer.left) {
                        EXPECT_FALSE(covers(cursor)) << "beside the cursor, off its column";
                    }
                }
            }
        }
    }
}

} // namespace
