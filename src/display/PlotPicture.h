#pragma once
// The plot's picture as the program draws it: in bands of rows, the whole picture with every channel
// overlaid, or with lanes one band for each shown channel, a separator row between two; in each band the
// grid under the lines. What lies where is planned here once, from the plot's state, for the renderer,
// for what is painted over the picture and for what reads a point of it.
//
// Lanes share the picture's rows among the shown channels, channel 0 at the top, a hidden channel leaving
// its room to the others: once the separators have their rows, each lane has the same whole number of
// rows, and the rows left over go one each to the lanes from the top.
//
// The grid's steps are PlotGrid.h's. Its lines are lit as the line rule lights a line along them: a time's
// line the column of its device x, in every row of every band; a volt's line the row of its device y in
// its band, across the picture. The lines of the channels are drawn over the grid.

#include "display/PlotCoordinates.h"
#include "display/PlotGrid.h"
#include "display/PlotState.h"
#include "display/WaveformRenderer.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace xscale::display {

// The rows of the picture each lane takes, from the top: lane i holds channel channels[i].
struct LaneLayout {
    int count = 0;
    std::array<int, acquisition::kMaxChannels> channels{};
    std::array<int, acquisition::kMaxChannels> firstRows{};
    std::array<int, acquisition::kMaxChannels> rowCounts{};
};

// The lanes of the shown channels among the first `channelCount` in a picture `height` rows high.
LaneLayout layOutLanes(int height, int channelCount, HiddenChannels hidden);

// A band of the picture's rows: the whole picture, or a shown channel's lane.
struct PictureBand {
    int channel = -1; // the lane's; -1 for every channel overlaid
    ChannelRows rows; // its rows, and the volts at their top and bottom
    GridAxis volts;   // its grid's lines across
};

// What the grid's labels need on the plot, in device pixels.
struct GridLabelSizes {
    double gap = 0.0;    // between two labels
    double height = 0.0; // a label's
    std::function<double(const std::string& label)> width;
};

struct PicturePlan {
    PlotCoordinates coordinates; // the picture's: its time is every band's
    double timeOrigin = 0.0;     // the sample of time 0
    bool grid = false;
    bool lanes = false;
    GridAxis time;                        // seconds from the time origin
    std::vector<PictureBand> bands;       // from the top
    std::vector<ChannelRows> channelRows; // with lanes, each channel's (none for a hidden one)

    // The band that holds device row `row`; a separator's row belongs to the band above it. None beyond
    // the picture.
    const PictureBand* bandAt(int row) const;
    // The band a channel is drawn in; none for a hidden channel's lane.
    const PictureBand* bandOf(int channel) const;
    // The user x of a time grid line, in samples.
    double sampleAt(double seconds) const;
};

// The plan of the picture the state shows in `width` x `height` device pixels. Its vectors keep their
// room from one plan to the next.
void planPicture(PicturePlan& plan, const PlotState& state, int width, int height,
                 const GridLabelSizes& labels);

// Where the picture lights a grid line, by the fast renderer's mapping: the column of a time, the row of
// a band's volts in the image; -1 outside.
int gridColumn(const PicturePlan& plan, int width, double seconds);
int gridRow(const PictureBand& band, double volts);

// Draws the plan into an image of the plot's background: the separators, the grid, then the block's
// lines on the renderer's path, each channel in its band.
void drawPicture(WaveformRenderer& renderer, PixelView view, const PicturePlan& plan,
                 const ChannelBlock& block, const uint32_t* colors, HiddenChannels hidden);

} // namespace xscale::display
