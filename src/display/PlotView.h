#pragma once
// What part of the block the plot shows. The whole block in the range typed is the plot's coordinates as
// the range commands set them; a view narrows it in time, held in sample numbers so that each new block
// shows the same part of it, and in volts, zoomed or fitted to the samples.

#include "display/PlotCoordinates.h"
#include "display/WaveformRenderer.h"

#include <optional>
#include <string>

namespace xscale::display {

// A zoom in time stops at ten samples across the plot: there every sample stands some 74 pixels from the
// next at 100 %, each one plainly apart and read by the cursor over dozens of columns; closer, the plot
// would only stretch the straight lines between the same samples.
inline constexpr double kFewestSamplesAcross = 10.0;

// A fit leaves this much of the samples' extent free above the highest and below the lowest, so that
// neither lies on the plot's edge row.
inline constexpr double kFitMargin = 0.05;

class PlotView {
public:
    // The coordinates of the whole block in the range typed. A view in time is kept within it.
    void setWhole(const PlotCoordinates& whole);
    const PlotCoordinates& whole() const { return whole_; }
    // What the plot shows.
    PlotCoordinates shown() const;

    bool zoomedInTime() const { return time_.has_value(); }
    bool zoomedInVolts() const { return volts_.has_value(); }
    // The whole block's samples over those in view: 8 for an eighth of the block.
    double timeZoom() const;

    // Shows `factor` times the samples in view, keeping the sample at user x `anchor` where it is on the
    // plot, between the whole block and kFewestSamplesAcross.
    void zoomTime(double anchor, double factor);
    // Moves the view by that many samples, never beyond the block's ends.
    void panTime(double samples);
    // Moves the view so that it starts at sample `left`, within the block.
    void panTimeTo(double left);
    // Shows `across` samples from `left`, between kFewestSamplesAcross and the whole block, within it.
    void setTimeSpan(double left, double across);
    void showWholeBlock();

    // Shows `factor` times the volts in view about user y `anchor`, the plot's half height kept within
    // the range the range box accepts.
    void zoomVolts(double anchor, double factor);
    // Shows lowest .. highest with kFitMargin around them, the orientation kept.
    void fitVolts(double lowest, double highest);
    void endVoltsZoom();

private:
    struct Span {
        double from;
        double to;
    };
    // The range typed: top, bottom.
    Span wholeVolts() const { return {whole_.top, whole_.bottom}; }
    void setVolts(Span volts);

    PlotCoordinates whole_;
    std::optional<Span> time_;  // left, right
    std::optional<Span> volts_; // top, bottom
};

struct VoltsExtent {
    double lowest;
    double highest;
};

// The lowest and the highest sample of the channels not hidden; none when no channel is shown or the
// block has no samples.
std::optional<VoltsExtent> voltsExtent(const ChannelBlock& block, HiddenChannels hidden);

// What the view shows where it differs from the whole block, e.g. "×8 · 0.2500–0.3125 s · -1.20–2.40 V"
// (seconds from the block's first sample); empty when it shows the whole block in the range typed.
std::string describeView(const PlotView& view, double sampleRate, double timeOrigin = 0.0);

} // namespace xscale::display
