// The view's limits: in time between the whole block and ten samples across, never past the block's
// ends; in volts within the range box's limits, the orientation kept; and what the label says.

#include "display/PlotView.h"
#include "display/RangeCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace xscale::display {
namespace {

// 1024 samples a channel, +5 V at the top.
constexpr PlotCoordinates kWhole{0.0, 5.0, 1024.0, -5.0};

PlotView viewOf(const PlotCoordinates& whole = kWhole) {
    PlotView view;
    view.setWhole(whole);
    return view;
}

// One row: the factors are applied in turn about the same anchor, a sample position, and left and
// right are the edges expected after the last. A factor below 1 narrows the view.
struct TimeZoom {
    const char* name;
    double anchor;
    std::vector<double> factors;
    double left;
    double right;
};

class TimeZooms : public testing::TestWithParam<TimeZoom> {};

TEST_P(TimeZooms, StayWithinTheBlockAndItsFewestSamples) {
    const TimeZoom& zoom = GetParam();
    PlotView view = viewOf();
    for (const double factor : zoom.factors) {
        view.zoomTime(zoom.anchor, factor);
    }
    EXPECT_DOUBLE_EQ(view.shown().left, zoom.left);
    EXPECT_DOUBLE_EQ(view.shown().right, zoom.right);
    // Compared exactly, unlike the time edges: a time zoom must not touch the volts at all.
    EXPECT_EQ(view.shown().top, kWhole.top);
    EXPECT_EQ(view.shown().bottom, kWhole.bottom);
    EXPECT_EQ(view.zoomedInTime(), zoom.right - zoom.left < 1024);
}

// The anchor keeps its relative place in the view: an eighth about sample 100 leaves 100 / 8 =
// 12.5 samples to its left, so 87.5, and 128 across, so 215.5. Zooming out by 4 from 150 .. 662
// would be 2048 wide and ends at the whole block. In inAndOutEndsWhole the factors multiply to 1
// only up to rounding, yet zoomedInTime() must still turn false. Zero and negative factors are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    PlotView, TimeZooms,
    testing::Values(TimeZoom{"halfAboutTheMiddle", 512, {0.5}, 256, 768},
                    TimeZoom{"halfAboutTheLeftEdge", 0, {0.5}, 0, 512},
                    TimeZoom{"anEighthAboutSample100", 100, {0.5, 0.5, 0.5}, 87.5, 215.5},
                    TimeZoom{"anAnchorPastTheEndIsTheEnd", 5000, {0.25}, 768, 1024},
                    TimeZoom{
                        "downToTenSamples", 700, {1e-6}, 700 - 700 * 10 / 1024.0, 710 - 700 * 10 / 1024.0},
                    TimeZoom{"outPastTheWholeBlock", 300, {0.5, 4}, 0, 1024},
                    TimeZoom{"inAndOutEndsWhole", 333.3, {0.7, 0.9, 1 / 0.63}, 0, 1024},
                    TimeZoom{"noFactorChangesNothing", 300, {0, -1}, 0, 1024}),
    [](const testing::TestParamInfo<TimeZoom>& info) { return info.param.name; });

TEST(PlotView, PansNeverPastTheBlocksEnds) {
    PlotView view = viewOf();
    view.panTime(100); // the whole block has nowhere to go
    EXPECT_EQ(view.shown(), kWhole);
    view.zoomTime(512, 0.125); // 448 .. 576
    // A pan past an end stops there with the width kept, 128 samples, instead of cutting the view
    // short.
    view.panTime(-1000);
    EXPECT_EQ(view.shown().left, 0);
    EXPECT_EQ(view.shown().right, 128);
    view.panTime(5000);
    EXPECT_EQ(view.shown().left, 896);
    EXPECT_EQ(view.shown().right, 1024);
    // Takes the new left edge itself, not a distance, and need not fall on a whole sample.
    view.panTimeTo(100.5);
    EXPECT_EQ(view.shown().left, 100.5);
    EXPECT_EQ(view.shown().right, 228.5);
}

TEST(PlotView, ABlockNarrowerThanTenSamplesCannotZoom) {
    // The whole block is already below the ten-sample minimum, so the minimum must not widen the
    // view past the block's 8 samples.
    PlotView view = viewOf(PlotCoordinates{0.0, 5.0, 8.0, -5.0}); // 16 channels, 128 entries
    view.zoomTime(4, 0.5);
    EXPECT_FALSE(view.zoomedInTime());
    EXPECT_EQ(view.shown().right, 8);
}

TEST(PlotView, KeepsTheTimeViewWhenTheRangeChanges) {
    PlotView view = viewOf();
    view.zoomTime(512, 0.5);
    // A new whole replaces the volts, while the zoomed 256 .. 768 stays.
    view.setWhole(PlotCoordinates{0.0, 2.5, 1024.0, -2.5});
    EXPECT_EQ(view.shown(), (PlotCoordinates{256.0, 2.5, 768.0, -2.5}));
    view.showWholeBlock();
    EXPECT_EQ(view.shown(), (PlotCoordinates{0.0, 2.5, 1024.0, -2.5}));
}

TEST(PlotView, ZoomsTheVoltsAboutAHeightWithinTheRangeBoxsLimits) {
    PlotView view = viewOf();
    // Each edge's distance from 2.5 V halves: 2.5 V above becomes 1.25, 7.5 V below becomes 3.75.
    view.zoomVolts(2.5, 0.5);
    EXPECT_DOUBLE_EQ(view.shown().top, 3.75);
    EXPECT_DOUBLE_EQ(view.shown().bottom, -1.25);
    EXPECT_TRUE(view.zoomedInVolts());
    EXPECT_FALSE(view.zoomedInTime());
    for (int i = 0; i < 100; ++i) {
        view.zoomVolts(1.0, 0.5);
    }
    // The limits apply to half the height, hence the factor 2. The edges lie near 1 V, so their
    // difference carries rounding and needs a tolerance.
    EXPECT_NEAR(view.shown().top - view.shown().bottom, 2 * kSmallestRange, 1e-15);
    EXPECT_GT(view.shown().top, view.shown().bottom); // positive volts still upwards
    for (int i = 0; i < 100; ++i) {
        view.zoomVolts(1.0, 2.0);
    }
    EXPECT_NEAR(view.shown().top - view.shown().bottom, 2 * kLargestRange, 1e-3);
    view.endVoltsZoom();
    EXPECT_EQ(view.shown(), kWhole);
}

TEST(PlotView, FitsWithAMarginAndKeepsTheOrientation) {
    PlotView view = viewOf();
    // The signal spans 4 V, and the margin is a fraction of that span added at both ends.
    view.fitVolts(-1.0, 3.0);
    EXPECT_DOUBLE_EQ(view.shown().top, 3.0 + 4 * kFitMargin);
    EXPECT_DOUBLE_EQ(view.shown().bottom, -1.0 - 4 * kFitMargin);
    PlotView downwards = viewOf(PlotCoordinates{0.0, -5.0, 1024.0, 5.0});
    downwards.fitVolts(-1.0, 3.0);
    EXPECT_DOUBLE_EQ(downwards.shown().top, -1.0 - 4 * kFitMargin);
    EXPECT_DOUBLE_EQ(downwards.shown().bottom, 3.0 + 4 * kFitMargin);
    // A flat signal gets the smallest range the box takes, about its level.
    view.fitVolts(2.0, 2.0);
    // With no span the margin is zero too, so without this minimum the plot would have no height.
    EXPECT_DOUBLE_EQ(view.shown().top, 2.0 + kSmallestRange);
    EXPECT_DOUBLE_EQ(view.shown().bottom, 2.0 - kSmallestRange);
}

TEST(PlotView, TheExtentOfTheShownChannels) {
    const std::vector<double> volts = {0.5, -3.0, 1.0, // sample 0 of channels 0, 1, 2
                                       2.0, 4.0,  -1.0};
    // Three channels of two samples, interleaved.
    const ChannelBlock block{volts.data(), 3, 2};
    const auto extent = voltsExtent(block, 0);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->lowest, -3.0);
    EXPECT_EQ(extent->highest, 4.0);
    // A set bit hides its channel: without channel 1, -3.0 and 4.0 drop out. With every channel
    // hidden, or no samples, there is no extent.
    const auto withoutChannel1 = voltsExtent(block, 0b010);
    ASSERT_TRUE(withoutChannel1);
    EXPECT_EQ(withoutChannel1->lowest, -1.0);
    EXPECT_EQ(withoutChannel1->highest, 2.0);
    EXPECT_FALSE(voltsExtent(block, 0b111));
    EXPECT_FALSE(voltsExtent(ChannelBlock{volts.data(), 3, 0}, 0));
}

TEST(PlotView, SaysWhatItShows) {
    PlotView view = viewOf(PlotCoordinates{0.0, 5.0, 32000.0, -5.0}); // one second
    EXPECT_EQ(describeView(view, 32000), "");
    // Leaves 32000 / 16 = 2000 samples, so from 8000 the view ends at 10000, which is 0.3125 s at
    // 32000 samples a second.
    view.zoomTime(9000, 0.0625);
    view.panTimeTo(8000); // 0.2500 .. 0.3125 s
    // The literals are split because a hex escape would otherwise swallow the digits that follow
    // it.
    EXPECT_EQ(describeView(view, 32000), "\xC3\x97"
                                         "16 \xC2\xB7 0.2500\xE2\x80\x93"
                                         "0.3125 s");
    view.fitVolts(-1.2, 2.4);
    EXPECT_EQ(describeView(view, 32000), "\xC3\x97"
                                         "16 \xC2\xB7 0.2500\xE2\x80\x93"
                                         "0.3125 s \xC2\xB7 -1.38\xE2\x80\x93"
                                         "2.58 V");
    // Resets the time only; the fitted volts stay, and so does their part of the label.
    view.showWholeBlock();
    EXPECT_EQ(describeView(view, 32000), "-1.38\xE2\x80\x93"
                                         "2.58 V");
}

} // namespace
} // namespace xscale::display
