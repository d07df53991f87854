/*
 * Turns a pixel column into the time, samples and volts found there, and places the panel that
 * shows them. readColumn takes the column's span from samplesInColumn, then either gathers each
 * channel's extremes over it or interpolates between the two samples on either side. Both
 * placement functions get their top from panelTop, and placePanelBesideCursor falls back on
 * placePanel. No state is kept between calls.
 */
#include "display/ColumnReadout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xscale::display {

namespace {

// Beyond this a column's time would show digits no one reads.
constexpr int kMostDecimals = 12;

// Vertically centred on y, inside the plot, below its top `reserved` rows where it has room for that.
int panelTop(int plotHeight, int y, int panelHeight, int reserved) {
    // A panel taller than the plot gets top 0, and capping highestTop at lowestTop keeps the
    // bounds in the order std::clamp requires. In a plot 300 high with 20 rows reserved, a panel
    // 100 high at y = 30 would start at -20 and is moved to 20.
    const int lowestTop = std::max(0, plotHeight - panelHeight);
    const int highestTop = std::min(std::max(0, reserved), lowestTop);
    return std::clamp(y - panelHeight / 2, highestTop, lowestTop);
}

} // namespace

SampleSpan samplesInColumn(const PlotCoordinates& coordinates, int width, int samplesPerChannel, int column) {
    // The negated comparison refuses NaN corners too.
    if (!(coordinates.left < coordinates.right) || width <= 0 || samplesPerChannel <= 0) {
        return {};
    }
    const int first = firstSampleAtOrAfter(coordinates, width, samplesPerChannel, column);
    // The same search as the next column's first, so neighbouring spans meet without a gap or an
    // overlap.
    const int end = firstSampleAtOrAfter(coordinates, width, samplesPerChannel, column + 1.0);
    return {first, end};
}

ColumnReading readColumn(const PlotCoordinates& coordinates, int width, const ChannelBlock& block,
                         int column, double timeOrigin) {
    ColumnReading reading;
    if (!(coordinates.left < coordinates.right) || width <= 0) {
        return reading;
    }
    const double samplesPerColumn = (coordinates.right - coordinates.left) / width;
    // Set before the samples are looked up, so a column beyond the line's ends still has its time.
    reading.seconds =
        (coordinates.left + (column + 0.5) * samplesPerColumn - timeOrigin) / acquisition::kSampleRate;
    const double columnSeconds = samplesPerColumn / acquisition::kSampleRate;
    // Adds decimals until the last one is no coarser than a column: 0.0004 s per column gives 4,
    // and a second or more gives 0.
    while (reading.decimals < kMostDecimals && std::pow(10.0, -reading.decimals) > columnSeconds) {
        ++reading.decimals;
    }

    const int channels = std::min(block.channelCount, acquisition::kMaxChannels);
    const int count = block.samplesPerChannel;
    // An empty span still tells where the column lies: strictly between 0 and count, its first is
    // the sample to the right of the gap; otherwise the reading stays NoLine.
    const SampleSpan span = samplesInColumn(coordinates, width, count, column);
    const auto sample = [&](int k) {
        // Steps by the block's full channelCount, not by the capped channels, or later samples
        // would be read from the wrong channel.
        return block.volts + static_cast<std::ptrdiff_t>(k) * block.channelCount;
    };
    if (span.end > span.first) {
        reading.holds = span.end - span.first == 1 ? ColumnHolds::OneSample : ColumnHolds::Samples;
        reading.samples = span;
        std::copy_n(sample(span.first), channels, reading.lowest.begin());
        std::copy_n(sample(span.first), channels, reading.highest.begin());
        for (int k = span.first + 1; k < span.end; ++k) {
            const double* volts = sample(k);
            for (int c = 0; c < channels; ++c) {
                reading.lowest[c] = std::min(reading.lowest[c], volts[c]);
                reading.highest[c] = std::max(reading.highest[c], volts[c]);
            }
        }
    } else if (span.first > 0 && span.first < count) {
        // The segment from the last sample left of the column to the first right of it, interpolated as
        // the line rule does, by where the column's middle lies between their device x.
        const int before = span.first - 1;
        const int after = span.first;
        reading.holds = ColumnHolds::BetweenSamples;
        reading.samples = {before, after + 1};
        const double xBefore = deviceX(coordinates, width, before);
        // With the samples at x = 10 and 14, the middle of column 11 gives (11.5 - 10) / 4 =
        // 0.375, so volts of 1 and 3 read as 1.75.
        const double fraction = (column + 0.5 - xBefore) / (deviceX(coordinates, width, after) - xBefore);
        for (int c = 0; c < channels; ++c) {
            const double v0 = sample(before)[c];
            const double v1 = sample(after)[c];
            reading.lowest[c] = reading.highest[c] = v0 + (v1 - v0) * fraction;
        }
    }
    return reading;
}

std::string formatSeconds(double seconds, int decimals) {
    char digits[400]; // the longest fixed-point double fits
    const auto result =
        std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, decimals);
    return std::string(digits, result.ptr);
}

PanelPlace placePanel(int plotWidth, int plotHeight, int x, int y, int panelWidth, int panelHeight, int gap,
                      int reserved) {
    int left = x + gap;
    // In a plot 200 wide, a panel of 80 with a gap of 10 at x = 150 would end at 240, so it goes
    // left to 60.
    if (left + panelWidth > plotWidth) {
        left = x - gap - panelWidth;
    }
    left = std::clamp(left, 0, std::max(0, plotWidth - panelWidth));
    return {left, panelTop(plotHeight, y, panelHeight, reserved)};
}

PanelPlace placePanelBesideCursor(int plotWidth, int plotHeight, int cursorX, int pointerX, int pointerY,
                                  int panelWidth, int panelHeight, int gap, int reserved) {
    const int top = panelTop(plotHeight, pointerY, panelHeight, reserved);
    // Clamping can move the panel off the pointer's row, and then no horizontal position covers
    // the pointer.
    const bool pointerInRows = pointerY >= top && pointerY < top + panelHeight;
    const auto fitsUncovered = [&](int left) {
        const bool covers = pointerInRows && pointerX >= left && pointerX < left + panelWidth;
        return left >= 0 && left + panelWidth <= plotWidth && !covers;
    };
    const int onTheRight = cursorX + gap;
    const int onTheLeft = cursorX - gap - panelWidth;
    // A pointer exactly on the cursor counts as not on the right, so the right side is tried
    // first, as in placePanel.
    const bool pointerOnTheRight = pointerX > cursorX;
    for (const int left :
         {pointerOnTheRight ? onTheLeft : onTheRight, pointerOnTheRight ? onTheRight : onTheLeft}) {
        if (fitsUncovered(left)) {
            return {left, top};
        }
    }
    return placePanel(plotWidth, plotHeight, pointerX, pointerY, panelWidth, panelHeight, gap, reserved);
}

} // namespace xscale::display
