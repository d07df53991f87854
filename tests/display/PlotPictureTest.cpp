// The plot's picture: how lanes share the rows, where the grid's lines are lit (worked out by hand, for
// the fast mapping and the reference alike), which band a row is read in, and the whole picture with the
// grid and lanes against the reference's on every path.

#include "display/PlotPicture.h"

#include "ReferencePicture.h"
#include "display/ChannelColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace xscale::display {
namespace {

// Labels as a font of 7 x 15 pixels a character would give them, times the screen's pixel ratio.
GridLabelSizes labelSizes(double ratio) {
    return GridLabelSizes{8 * ratio, 15 * ratio, [ratio](const std::string& label) {
                              return 7.0 * ratio * static_cast<double>(label.size());
                          }};
}

// A plot's state showing a block of `channels` channels, each a sine of its own about a level of its
// own, and the colours of the plot.
struct Shown {
    Shown(int channels, int samples, std::optional<double> crossing = std::nullopt) : channels(channels) {
        state.setWhole(PlotCoordinates{0.0, 5.0, static_cast<double>(samples), -5.0});
        if (crossing) {
            state.setTrigger(Trigger{});
        }
        std::vector<double> volts(static_cast<std::size_t>(channels) * samples);
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0.0, 0.1);
        for (int k = 0; k < samples; ++k) {
            for (int c = 0; c < channels; ++c) {
                volts[static_cast<std::size_t>(k) * channels + c] =
                    0.3 * c - 2 + 1.5 * std::sin(2 * std::numbers::pi * k / (300.0 + 41 * c)) + noise(random);
            }
        }
        acquisition::ChannelSums sums;
        sums.samples = samples;
        sums.crossing = crossing;
        acquisition::BlockArrival whole;
        whole.samplesPerChannel = samples;
        state.takeRead(ReadBlock{whole, channels, samples, kStandardColours.data(), WallClock::now()}, volts,
                       sums);
    }
    int channels;
    PlotState state;
};

struct Image {
    Image(int width, int height)
        : width(width), height(height), pixels(std::size_t(width) * height, kPlotBackground) {}
    PixelView view() { return PixelView{pixels.data(), width, height, width}; }
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

::testing::AssertionResult samePicture(const Image& expected, const Image& actual) {
    long differing = 0;
    std::ostringstream first;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y) && differing++ == 0) {
                first << " the first at (" << x << ", " << y << "): expected " << std::hex
                      << expected.at(x, y) << ", got " << actual.at(x, y);
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " pixels differ;" << first.str();
}

// Three layouts worked out by hand, then for many heights and channels: lanes in order from channel 0,
// a separator row between two, as many rows each as whole rows allow and the rows left over one each to
// the lanes from the top, the last lane ending at the picture's last row.
TEST(Lanes, ShareThePicturesRowsAmongTheShownChannels) {
    {
        // 16 lanes at 100 %: 369 - 15 separators = 354 rows, 22 each and two left over.
        const LaneLayout lanes = layOutLanes(369, 16, 0);
        ASSERT_EQ(lanes.count, 16);
        EXPECT_EQ(lanes.firstRows[0], 0);
        EXPECT_EQ(lanes.rowCounts[0], 23);
        EXPECT_EQ(lanes.firstRows[1], 24);
        EXPECT_EQ(lanes.rowCounts[1], 23);
        EXPECT_EQ(lanes.firstRows[2], 48);
        EXPECT_EQ(lanes.rowCounts[2], 22);
        EXPECT_EQ(lanes.firstRows[15], 347);
        EXPECT_EQ(lanes.rowCounts[15], 22);
    }
    {
        // Channel 1 of 4 hidden: three lanes of 367 rows, 122 each and one left over.
        const LaneLayout lanes = layOutLanes(369, 4, 1u << 1);
        ASSERT_EQ(lanes.count, 3);
        const int channels[] = {0, 2, 3};
        const int firsts[] = {0, 124, 247};
        const int counts[] = {123, 122, 122};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lanes.channels[i], channels[i]);
            EXPECT_EQ(lanes.firstRows[i], firsts[i]);
            EXPECT_EQ(lanes.rowCounts[i], counts[i]);
        }
    }
    {
        const LaneLayout one = layOutLanes(738, 8, 0xffu & ~(1u << 5));
        ASSERT_EQ(one.count, 1);
        EXPECT_EQ(one.channels[0], 5);
        EXPECT_EQ(one.firstRows[0], 0);
        EXPECT_EQ(one.rowCounts[0], 738) << "one shown channel has the whole picture";
        EXPECT_EQ(layOutLanes(369, 4, 0xf).count, 0);
    }
    for (const int channels : {1, 2, 4, 8, 16}) {
        for (const HiddenChannels hidden : {0u, 0b1001u, 0b0110'0000'0001'0010u}) {
            for (int height = 1; height <= 800; ++height) {
                const LaneLayout lanes = layOutLanes(height, channels, hidden);
                int expectedLanes = 0;
                for (int c = 0; c < channels; ++c) {
                    expectedLanes += channelHidden(hidden, c) ? 0 : 1;
                }
                ASSERT_EQ(lanes.count, expectedLanes);
                if (lanes.count == 0 || height < 2 * lanes.count - 1) {
                    continue;
                }
                int row = 0;
                for (int i = 0; i < lanes.count; ++i) {
                    const auto lane = static_cast<std::size_t>(i);
                    ASSERT_TRUE(!channelHidden(hidden, lanes.channels[lane]));
                    ASSERT_TRUE(i == 0 || lanes.channels[lane] > lanes.channels[lane - 1]);
                    ASSERT_EQ(lanes.firstRows[lane], row) << height << " rows, lane " << i;
                    ASSERT_GE(lanes.rowCounts[lane],
                              lanes.rowCounts[static_cast<std::size_t>(lanes.count - 1)]);
                    ASSERT_LE(lanes.rowCounts[lane],
                              lanes.rowCounts[static_cast<std::size_t>(lanes.count - 1)] + 1);
                    ASSERT_TRUE(i == 0 || lanes.rowCounts[lane] <= lanes.rowCounts[lane - 1])
                        << "extra rows at the top";
                    row += lanes.rowCounts[lane] + 1;
                }
                ASSERT_EQ(row - 1, height) << height << " rows, " << channels << " channels";
            }
        }
    }
}

// The grid's lines where the line rule lights a line along them, worked out by hand, in the picture the
// program draws and in the reference's. Rows: y = (volts - top) x rows / (bottom - top), the volts first
// rounded to float, floored; columns: x = sample x 737 / 1024, floored; a line on the last edge is lit
// nowhere.
TEST(GridLines, AreLitWhereTheLineRuleLightsThem) {
    PicturePlan plan;
    plan.grid = true;
    plan.lanes = true;
    plan.coordinates = PlotCoordinates{0, 5, 1024, -5};
    plan.timeOrigin = 100.5; // a crossing's instant: time 0
    // 0 s: x 100.5, 72.33; 0.016 s: x 612.5, 440.85; -0.001 s: x 68.5, 49.3; beyond: 0.03 s at x 1060.5
    plan.time.values = {-0.001, 0.0, 0.016, 0.03};
    const std::vector<int> columns = {49, 72, 440};
    PictureBand whole;
    whole.channel = 0;
    whole.rows = ChannelRows{0, 185, 5, -5};
    // 5 V: 0; 2.5 V: 46.25; 1 V: 74, on a row's edge; 0.1 V: 90.65; 0 V: 92.5; -5 V: 185
    whole.volts.values = {-5, 0, 0.1, 1, 2.5, 5};
    PictureBand lane;
    lane.channel = 1;
    lane.rows = ChannelRows{186, 23, -1, 1}; // upside down: 1 V at the bottom
    // -1 V: 0; 0 V: 11.5; 0.5 V: 17.25; 1 V: 23
    lane.volts.values = {-1, 0, 0.5, 1};
    plan.bands = {whole, lane};
    plan.channelRows = {whole.rows, lane.rows};
    const std::vector<int> rows = {0, 46, 74, 90, 92, 186 + 0, 186 + 11, 186 + 17};

    Image fast(737, 209);
    Image reference(737, 209);
    WaveformRenderer renderer;
    drawPicture(renderer, fast.view(), plan, ChannelBlock{nullptr, 0, 0}, nullptr, 0);
    xscale::testing::drawReferencePicture(reference.view(), plan, ChannelBlock{nullptr, 0, 0}, nullptr, 0);
    for (const Image* image : {&fast, &reference}) {
        SCOPED_TRACE(image == &fast ? "the program's" : "the reference's");
        for (int y = 0; y < image->height; ++y) {
            const bool gridRow = std::find(rows.begin(), rows.end(), y) != rows.end();
            for (int x = 0; x < image->width; ++x) {
                const bool gridColumn = std::find(columns.begin(), columns.end(), x) != columns.end();
                const uint32_t expected = y == 185                ? kLaneSeparator
                                          : gridRow || gridColumn ? kPlotGrid
                                                                  : kPlotBackground;
                ASSERT_EQ(image->at(x, y), expected) << "(" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(gridColumn(plan, 737, 0.0), 72);
    EXPECT_EQ(gridRow(lane, 0.5), 186 + 17);
    EXPECT_EQ(gridRow(lane, 1.0), -1);
}

// A row is read in the band that holds it, a separator's in the band above; with every channel overlaid,
// every row and channel in the one band.
TEST(PicturePlans, TellWhichBandARowAndAChannelAreIn) {
    Shown shown(4, 1024);
    shown.state.setChannelShown(2, false);
    shown.state.setLanesShown(true);
    PicturePlan plan;
    planPicture(plan, shown.state, 737, 369, labelSizes(1));
    ASSERT_EQ(plan.bands.size(), 3u); // 0 .. 122, 124 .. 245, 247 .. 368
    const struct {
        int row;
        int channel; // -2: none
    } rows[] = {{0, 0}, {122, 0}, {123, 0}, {124, 1}, {246, 1}, {247, 3}, {368, 3}, {369, -2}, {-1, -2}};
    for (const auto& r : rows) {
        const PictureBand* band = plan.bandAt(r.row);
        EXPECT_EQ(band ? band->channel : -2, r.channel) << "row " << r.row;
    }
    EXPECT_EQ(plan.bandOf(2), nullptr);
    ASSERT_NE(plan.bandOf(3), nullptr);
    EXPECT_EQ(plan.bandOf(3)->rows, (ChannelRows{247, 122, 5, -5}));

    shown.state.setLanesShown(false);
    planPicture(plan, shown.state, 737, 369, labelSizes(1));
    ASSERT_EQ(plan.bands.size(), 1u);
    EXPECT_EQ(plan.bandAt(200)->channel, -1);
    EXPECT_EQ(plan.bandOf(2), &plan.bands[0]);
}

// The time lines count from the trigger instant: with a crossing, one lies on it.
TEST(PicturePlans, CountTheGridsTimeFromTheTriggerInstant) {
    Shown shown(2, 4096, 1234.5678);
    shown.state.setGridShown(true);
    PicturePlan plan;
    planPicture(plan, shown.state, 737, 369, labelSizes(1));
    EXPECT_EQ(plan.timeOrigin, 1234.5678);
    ASSERT_FALSE(plan.time.values.empty());
    bool zero = false;
    for (const double seconds : plan.time.values) {
        const double x = plan.sampleAt(seconds);
        EXPECT_GE(x, plan.coordinates.left);
        EXPECT_LE(x, plan.coordinates.right);
        zero = zero || seconds == 0;
    }
    EXPECT_TRUE(zero) << "a line at the trigger instant";
    EXPECT_EQ(gridColumn(plan, 737, 0.0),
              static_cast<int>(std::floor(deviceX(plan.coordinates, 737, plan.timeOrigin))));
}

class PictureOnEveryPath : public ::testing::TestWithParam<RendererPath> {
protected:
    void SetUp() override {
        if (!rendererPathRuns(GetParam())) {
            GTEST_SKIP() << "the " << rendererPathName(GetParam()) << " path does not run here";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, PictureOnEveryPath, ::testing::ValuesIn(kRendererPaths),
                         [](const ::testing::TestParamInfo<RendererPath>& info) {
                             return std::string(rendererPathName(info.param));
                         });

// The picture the program draws, with the grid, lanes or both, is the reference's drawing of the same
// grid and then the lines, each lane's channel alone in its rows: at 100 % and 200 %, whole and zoomed,
// fitted, triggered and with hidden channels.
TEST_P(PictureOnEveryPath, IsTheReferencesGridAndLines) {
    const struct {
        const char* name;
        int channels;
        int samples;
        bool grid;
        bool lanes;
        std::function<void(PlotState&)> view;
        std::optional<double> crossing = std::nullopt;
    } cases[] = {
        {"the grid, the largest block", 16, 62'480, true, false, [](PlotState&) {}},
        {"lanes, the largest block", 16, 62'480, false, true, [](PlotState&) {}},
        {"lanes and the grid, the largest block", 16, 62'480, true, true, [](PlotState&) {}},
        {"lanes and the grid, the start-up block", 4, 1024, true, true, [](PlotState&) {}},
        {"the grid zoomed in time and volts", 8, 4096, true, false,
         [](PlotState& s) {
             s.zoomTime(1000.3, 1.0 / 64);
             s.zoomVolts(0.7, 0.25);
         }},
        {"lanes fitted, some hidden", 16, 4096, true, true,
         [](PlotState& s) {
             s.setChannelShown(3, false);
             s.setChannelShown(11, false);
             s.fitVolts();
         }},
        {"one lane zoomed in volts and time", 8, 4096, true, true,
         [](PlotState& s) {
             s.zoomLaneVolts(2, -1.5, 0.1);
             s.zoomTime(2000, 1.0 / 400);
         }},
        {"lanes triggered", 4, 4096, true, true, [](PlotState&) {}, 1234.5678},
        {"two lanes, the largest block", 2, 499'840, true, true, [](PlotState&) {}},
    };
    WaveformRenderer renderer(GetParam());
    for (const auto& c : cases) {
        for (const int ratio : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (ratio == 2 ? " at 200 %" : " at 100 %"));
            Shown shown(c.channels, c.samples, c.crossing);
            shown.state.setGridShown(c.grid);
            shown.state.setLanesShown(c.lanes);
            c.view(shown.state);
            Image fast(737 * ratio, 369 * ratio);
            Image reference(737 * ratio, 369 * ratio);
            PicturePlan plan;
            planPicture(plan, shown.state, fast.width, fast.height, labelSizes(ratio));
            ASSERT_EQ(plan.grid, c.grid);
            ASSERT_EQ(plan.time.values.empty(), !c.grid);
            const ChannelBlock block = shown.state.block().drawn();
            const auto* colors = shown.state.block().colours.data();
            drawPicture(renderer, fast.view(), plan, block, colors, shown.state.hidden());
            xscale::testing::drawReferencePicture(reference.view(), plan, block, colors,
                                                  shown.state.hidden());
            EXPECT_TRUE(samePicture(reference, fast));
        }
    }
}

} // namespace
} // namespace xscale::display
