#pragma once
// The plot's picture drawn by the reference alone, for the tests that hold the program's picture against
// it. From the plan it takes only what lies where (the bands' rows and volts, the separators' rows between
// them, the grid's values), which have tests of their own; it lights each grid line as the line rule lights
// a flat or an upright segment along it (drawSegment), then draws the channels segment by segment
// (renderEverySegment), a lane's channel alone into its rows.

#include "display/ChannelColours.h"
#include "display/PlotPicture.h"
#include "display/WaveformRenderer.h"

#include <algorithm>

namespace xscale::testing {

// Into an image of the plot's background.
inline void drawReferencePicture(display::PixelView view, const display::PicturePlan& plan,
                                 const display::ChannelBlock& block, const uint32_t* colors,
                                 display::HiddenChannels hidden) {
    constexpr double kFar = 1e300; // beyond the plot on every side, by the line rule's clamps
    for (std::size_t i = 1; i < plan.bands.size(); ++i) {
        const display::ChannelRows& above = plan.bands[i - 1].rows;
        for (int row = above.first + above.count; row < plan.bands[i].rows.first; ++row) {
            std::fill_n(view.pixels + row * view.stride, view.width, display::kLaneSeparator);
        }
    }
    for (const display::PictureBand& band : plan.bands) {
        display::PixelView rows = view;
        rows.pixels += band.rows.first * view.stride;
        rows.height = band.rows.count;
        const display::PlotCoordinates coordinates{plan.coordinates.left, band.rows.top,
                                                   plan.coordinates.right, band.rows.bottom};
        if (plan.grid) {
            for (const double volts : band.volts.values) {
                display::drawSegment(rows, coordinates, -kFar, volts, kFar, volts, display::kPlotGrid);
            }
            for (const double seconds : plan.time.values) {
                const double x = plan.timeOrigin + seconds * acquisition::kSampleRate;
                display::drawSegment(rows, coordinates, x, kFar, x, -kFar, display::kPlotGrid);
            }
        }
        const display::HiddenChannels others =
            band.channel < 0 ? 0 : ~(display::HiddenChannels{1} << band.channel);
        display::renderEverySegment(rows, coordinates, block, colors, hidden | others);
    }
}

} // namespace xscale::testing
