#pragma once
// What the plot's cursor reads in one pixel column: the samples the column holds, found through the
// line rule's own x mapping (WaveformRenderer.h), and each channel's volts there, read from the block
// itself rather than from the picture. Also where the readout's panel goes, off the pointer.

#include "acquisition/Block.h"
#include "display/PlotCoordinates.h"
#include "display/WaveformRenderer.h"

#include <array>
#include <string>

namespace xscale::display {

// Samples first .. end - 1 of each channel.
struct SampleSpan {
    int first = 0;
    int end = 0;
};

// The samples whose device x lies in [column, column + 1): every sample belongs to one column. (A sample
// exactly on a column's right edge belongs to the next column, though the line rule lights its height in
// both.) Empty unless left < right.
SampleSpan samplesInColumn(const PlotCoordinates& coordinates, int width, int samplesPerChannel, int column);

enum class ColumnHolds {
    NoLine,         // the column lies beyond the line's ends
    BetweenSamples, // the line crosses it between two samples
    OneSample,
    Samples,
};

struct ColumnReading {
    ColumnHolds holds = ColumnHolds::NoLine;
    // The samples in the column; between samples, the two the line joins across it.
    SampleSpan samples;
    // The time of the column's middle from the block's first sample (or from timeOrigin, in samples), and
    // the decimals of a second that one column resolves.
    double seconds = 0.0;
    int decimals = 0;
    // Per channel: the lowest and the highest sample in the column; for one sample, or between samples
    // the line's value at the column's middle, both the same.
    std::array<double, acquisition::kMaxChannels> lowest{};
    std::array<double, acquisition::kMaxChannels> highest{};
};

// Reads column `column` of a block drawn across an image `width` device pixels wide. Channels beyond
// kMaxChannels are not read.
ColumnReading readColumn(const PlotCoordinates& coordinates, int width, const ChannelBlock& block,
                         int column, double timeOrigin = 0.0);

// Seconds with that many decimals, whatever the locale.
std::string formatSeconds(double seconds, int decimals);

struct PanelPlace {
    int left;
    int top;
};

// Where a panel of panelWidth x panelHeight goes for a pointer at (x, y) in a plot of plotWidth x
// plotHeight: `gap` to the right of the pointer, or to its left where the right has no room, so it never
// covers the pointer; vertically centred on it, kept inside the plot and below the top `reserved` rows
// where the plot has room for that.
PanelPlace placePanel(int plotWidth, int plotHeight, int x, int y, int panelWidth, int panelHeight, int gap,
                      int reserved);
// The same for a cursor in column cursorX with the pointer at (pointerX, pointerY), which a key may have
// moved the cursor away from: at the pointer's height, `gap` beside the cursor on its side away from the
// pointer, else on its other side, whichever first fits in the plot and leaves the pointer uncovered;
// where neither does, beside the pointer as above. With the cursor under the pointer, as placePanel.
PanelPlace placePanelBesideCursor(int plotWidth, int plotHeight, int cursorX, int pointerX, int pointerY,
                                  int panelWidth, int panelHeight, int gap, int reserved);

} // namespace xscale::display
