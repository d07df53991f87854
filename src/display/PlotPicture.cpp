/*
 * Turns the plot's state into a plan of device rows and columns, then paints that plan into a
 * pixel buffer. planPicture comes first: it splits the height into bands, gives each its volts,
 * and picks the grid lines for volts and time. drawPicture and the lookups by row, channel, time
 * or volts read the finished plan, so it has to be made again once the state or the picture's size
 * changes. Drawing goes from separators to grid to channel lines, later steps painting over
 * earlier ones.
 */
#include "display/PlotPicture.h"

#include "display/ChannelColours.h"

#include <algorithm>
#include <cmath>

namespace xscale::display {

namespace {

// Floors rather than casts: -0.2 becomes -1 and is refused, where a cast would bring it to row 0.
// The range is checked while the value is still a double, so NaN and values too large for an int
// give -1 without being cast.
int floorWithin(double at, int count) {
    const double row = std::floor(at);
    return row >= 0 && row < count ? static_cast<int>(row) : -1;
}

void fillRow(PixelView view, int row, uint32_t color) {
    std::fill_n(view.pixels + row * view.stride, view.width, color);
}

} // namespace

LaneLayout layOutLanes(int height, int channelCount, HiddenChannels hidden) {
    LaneLayout layout;
    const int channels = std::clamp(channelCount, 0, acquisition::kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        if (!channelHidden(hidden, c)) {
            layout.channels[static_cast<std::size_t>(layout.count++)] = c;
        }
    }
    // Returns before the divisions by count below.
    if (layout.count == 0) {
        return layout;
    }
    // Two neighbouring lanes cost one separator row. For 100 rows and 3 lanes 98 remain: each is
    // 32 and left is 2, so the lanes get 33, 33 and 32 rows and start at 0, 34 and 68.
    const int laneRows = std::max(0, height - (layout.count - 1));
    const int each = laneRows / layout.count;
    const int left = laneRows % layout.count;
    for (int lane = 0, row = 0; lane < layout.count; ++lane) {
        const auto i = static_cast<std::size_t>(lane);
        // In a picture too low for its lanes the starts would run past the bottom; stopping them
        // at height keeps the separators inside the picture.
        layout.firstRows[i] = std::min(row, height);
        layout.rowCounts[i] = each + (lane < left ? 1 : 0);
        row += layout.rowCounts[i] + 1;
    }
    return layout;
}

const PictureBand* PicturePlan::bandAt(int row) const {
    const PictureBand* at = nullptr;
    for (const PictureBand& band : bands) {
        // The bands are ordered from the top, so the last match wins. The loop alone would also
        // give the last band every row below it, hence the check against end.
        if (row >= band.rows.first) {
            at = &band;
        }
    }
    const int end = bands.empty() ? 0 : bands.back().rows.first + bands.back().rows.count;
    return row >= 0 && row < end ? at : nullptr;
}

const PictureBand* PicturePlan::bandOf(int channel) const {
    for (const PictureBand& band : bands) {
        // The overlaid band, channel -1, answers for whichever channel is asked, hidden ones
        // included.
        if (band.channel == channel || band.channel < 0) {
            return &band;
        }
    }
    return nullptr;
}

double PicturePlan::sampleAt(double seconds) const {
    return timeOrigin + seconds * acquisition::kSampleRate;
}

void planPicture(PicturePlan& plan, const PlotState& state, int width, int height,
                 const GridLabelSizes& labels) {
    plan.coordinates = state.pictured();
    plan.timeOrigin = state.timeOrigin();
    plan.grid = state.gridShown();
    plan.lanes = state.lanesShown();
    const int channels = std::clamp(state.block().channelCount, 0, acquisition::kMaxChannels);
    const LaneLayout layout = plan.lanes ? layOutLanes(height, channels, state.hidden()) : LaneLayout{};
    const int bands = plan.lanes ? layout.count : 1;
    // resize keeps the bands that stay, and with them the room of their value vectors, so the old
    // grid lines have to be cleared band by band below.
    plan.bands.resize(static_cast<std::size_t>(bands));
    // One for each channel of the block, so that the renderer finds one for every channel it draws.
    plan.channelRows.assign(
        plan.lanes ? static_cast<std::size_t>(std::max(0, state.block().channelCount)) : 0, ChannelRows{});
    for (int i = 0; i < bands; ++i) {
        PictureBand& band = plan.bands[static_cast<std::size_t>(i)];
        if (plan.lanes) {
            const auto lane = static_cast<std::size_t>(i);
            band.channel = layout.channels[lane];
            const PlotCoordinates volts = state.channelCoordinates(band.channel);
            band.rows = ChannelRows{layout.firstRows[lane], layout.rowCounts[lane], volts.top, volts.bottom};
            plan.channelRows[static_cast<std::size_t>(band.channel)] = band.rows;
        } else {
            band.channel = -1;
            band.rows = ChannelRows{0, height, plan.coordinates.top, plan.coordinates.bottom};
        }
        band.volts.values.clear();
        band.volts.step = RoundStep{};
        if (plan.grid) {
            // Labels of the lines across stack vertically, so the room one needs is its height,
            // whatever its text; along the time axis it is the text's width.
            chooseGridLines(band.volts, band.rows.top, band.rows.bottom, band.rows.count, labels.gap, "V",
                            [&labels](const std::string&) { return labels.height; });
        }
    }
    plan.time.values.clear();
    plan.time.step = RoundStep{};
    if (plan.grid) {
        const double rate = acquisition::kSampleRate;
        // Samples become seconds from the origin, the reverse of sampleAt: a left edge 500 samples
        // before the origin gives -500 / rate.
        chooseGridLines(plan.time, (plan.coordinates.left - plan.timeOrigin) / rate,
                        (plan.coordinates.right - plan.timeOrigin) / rate, width, labels.gap, "s",
                        labels.width);
    }
}

int gridColumn(const PicturePlan& plan, int width, double seconds) {
    return floorWithin(deviceX(plan.coordinates, width, plan.sampleAt(seconds)), width);
}

int gridRow(const PictureBand& band, double volts) {
    const int row = floorWithin(deviceY(band.rows, volts), band.rows.count);
    // The row is counted within the band, so -1 has to be tested before the band's first row is
    // added, or it would name the row above the band.
    return row < 0 ? -1 : band.rows.first + row;
}

void drawPicture(WaveformRenderer& renderer, PixelView view, const PicturePlan& plan,
                 const ChannelBlock& block, const uint32_t* colors, HiddenChannels hidden) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        return;
    }
    // fillRow checks no bounds, so the view must have the size the plan was made for. In
    // layOutLanes' example of 100 rows this fills rows 33 and 67.
    for (std::size_t i = 1; i < plan.bands.size(); ++i) {
        const ChannelRows& above = plan.bands[i - 1].rows;
        for (int row = above.first + above.count; row < plan.bands[i].rows.first; ++row) {
            fillRow(view, row, kLaneSeparator);
        }
    }
    if (plan.grid) {
        for (const PictureBand& band : plan.bands) {
            for (const double volts : band.volts.values) {
                if (const int row = gridRow(band, volts); row >= 0) {
                    fillRow(view, row, kPlotGrid);
                }
            }
            for (const double seconds : plan.time.values) {
                if (const int column = gridColumn(plan, view.width, seconds); column >= 0) {
                    for (int row = band.rows.first; row < band.rows.first + band.rows.count; ++row) {
                        view.pixels[row * view.stride + column] = kPlotGrid;
                    }
                }
            }
        }
    }
    // The block must have the channel count that was planned, since channelRows holds one entry
    // for each of those channels.
    renderer.render(view, plan.coordinates, block, colors, hidden,
                    plan.lanes ? plan.channelRows.data() : nullptr);
}

} // namespace xscale::display
