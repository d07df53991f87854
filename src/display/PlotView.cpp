/*
 * Holds a plot's view as the whole block's coordinates plus two optional overrides, one for time
 * and one for volts, which shown() lays over the whole. An empty override means the whole is shown
 * in that direction, so zooming or fitting back to the whole clears it instead of storing an equal
 * span. Changes in time settle their width first and then go through panTimeTo, which moves the
 * span inside the block. Volts keep their order from top to bottom, which may rise or fall. The
 * free functions measure a block's samples and put a view into words.
 */
#include "display/PlotView.h"

#include "display/ColumnReadout.h"
#include "display/RangeCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace xscale::display {

namespace {

// A view this close to the whole block is the whole block: zooming in and out again by the same
// factors ends where it began, whatever the roundings on the way.
constexpr double kSameSpan = 1e-9;

// Decimals enough to tell a span's two ends apart in its first three digits.
int decimalsFor(double span) {
    if (!(span > 0) || !std::isfinite(span)) {
        return 0;
    }
    // A span of 0.0625 gives ceil(1.204) + 2 = 4 decimals and one of 3.6 gives 0 + 2 = 2; a span
    // of 1000 would give -1, hence the lower bound.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(span))) + 2, 1, 12);
}

std::string fixed(double value, int decimals) {
    return formatSeconds(value, decimals); // fixed point, whatever the locale
}

} // namespace

// Volts zoomed or fitted stay as they are. A view in time keeps its width where the new block is
// wider, and ends where the new block is no wider than it. A view of 200 to 300 put on a block of
// 0 to 250 moves to 150 to 250.
void PlotView::setWhole(const PlotCoordinates& whole) {
    whole_ = whole;
    if (time_) {
        const Span kept = *time_;
        time_.reset();
        const double across = std::min(kept.to - kept.from, whole_.right - whole_.left);
        if (across < (whole_.right - whole_.left) * (1 - kSameSpan)) {
            // Stored before the call because panTimeTo takes the width from time_ and does nothing
            // while it is empty.
            time_ = Span{kept.from, kept.from + across};
            panTimeTo(kept.from);
        }
    }
}

PlotCoordinates PlotView::shown() const {
    PlotCoordinates shown = whole_;
    if (time_) {
        shown.left = time_->from;
        shown.right = time_->to;
    }
    if (volts_) {
        shown.top = volts_->from;
        shown.bottom = volts_->to;
    }
    return shown;
}

double PlotView::timeZoom() const {
    return time_ ? (whole_.right - whole_.left) / (time_->to - time_->from) : 1.0;
}

void PlotView::zoomTime(double anchor, double factor) {
    const double wholeAcross = whole_.right - whole_.left;
    // Written as negated comparisons so that a NaN is refused too.
    if (!(wholeAcross > 0) || !(factor > 0) || !std::isfinite(anchor)) {
        return;
    }
    const PlotCoordinates now = shown();
    const double across = now.right - now.left;
    // A block shorter than ten samples lowers the limit to its own length; otherwise std::clamp
    // would get a lower bound above its upper one.
    const double fewest = std::min(kFewestSamplesAcross, wholeAcross);
    const double zoomed = std::clamp(across * factor, fewest, wholeAcross);
    if (zoomed >= wholeAcross * (1 - kSameSpan)) {
        time_.reset();
        return;
    }
    anchor = std::clamp(anchor, now.left, now.right);
    // The anchor keeps its share of the width: halving 0 to 1000 about 250 gives 125 to 625, with
    // 250 still a quarter of the way across.
    const double left = anchor - (anchor - now.left) * (zoomed / across);
    time_ = Span{left, left + zoomed};
    // Zooming out near an end of the block can push the span past it; the span is then moved back
    // whole, and the anchor shifts on the plot.
    panTimeTo(left);
}

void PlotView::panTime(double samples) {
    if (time_ && std::isfinite(samples)) {
        panTimeTo(time_->from + samples);
    }
}

void PlotView::panTimeTo(double left) {
    if (!time_ || !std::isfinite(left)) {
        return;
    }
    const double across = time_->to - time_->from;
    // The bounds are in order because a stored span is narrower than the whole block. The width is
    // untouched: a view pushed past an end stops there.
    left = std::clamp(left, whole_.left, whole_.right - across);
    time_ = Span{left, left + across};
}

void PlotView::setTimeSpan(double left, double across) {
    const double wholeAcross = whole_.right - whole_.left;
    if (!(wholeAcross > 0) || !std::isfinite(left) || !std::isfinite(across)) {
        return;
    }
    across = std::clamp(across, std::min(kFewestSamplesAcross, wholeAcross), wholeAcross);
    if (across >= wholeAcross * (1 - kSameSpan)) {
        time_.reset();
        return;
    }
    time_ = Span{left, left + across};
    panTimeTo(left);
}

void PlotView::showWholeBlock() {
    time_.reset();
}

// Differences are signed, so a span of the same volts upside down is not taken for the whole. The
// start is compared as well, since a span of equal height can lie elsewhere.
void PlotView::setVolts(Span volts) {
    const Span whole = wholeVolts();
    const double height = whole.to - whole.from;
    if (std::abs((volts.to - volts.from) - height) <= std::abs(height) * kSameSpan &&
        std::abs(volts.from - whole.from) <= std::abs(height) * kSameSpan) {
        volts_.reset();
    } else {
        volts_ = volts;
    }
}

void PlotView::zoomVolts(double anchor, double factor) {
    const PlotCoordinates now = shown();
    const double height = now.bottom - now.top;
    if (height == 0 || !std::isfinite(height) || !(factor > 0) || !std::isfinite(anchor)) {
        return;
    }
    // Half the height within the range box's own limits.
    const double half = std::clamp(std::abs(height) / 2 * factor, kSmallestRange, kLargestRange);
    // The factor left after the limits, applied to signed distances so that top and bottom keep
    // their order. With 5 at the top, -5 at the bottom, anchor 1 and factor 0.5, the view becomes
    // 3 to -2.
    const double scale = 2 * half / std::abs(height);
    anchor = std::clamp(anchor, std::min(now.top, now.bottom), std::max(now.top, now.bottom));
    setVolts(Span{anchor + (now.top - anchor) * scale, anchor + (now.bottom - anchor) * scale});
}

// Samples from 0 to 2 give middle 1 and half 1.1, so the view runs from -0.1 to 2.1. Equal
// extremes are accepted: the lower limit then gives the view a height.
void PlotView::fitVolts(double lowest, double highest) {
    if (!std::isfinite(lowest) || !std::isfinite(highest) || lowest > highest) {
        return;
    }
    // Each value is halved before the sum, which could otherwise overflow for huge volts.
    const double middle = lowest / 2 + highest / 2;
    const double half =
        std::clamp((highest / 2 - lowest / 2) * (1 + 2 * kFitMargin), kSmallestRange, kLargestRange);
    // Positive volts stay on the side of the plot the range typed puts them.
    const bool upwards = whole_.top >= whole_.bottom;
    setVolts(upwards ? Span{middle + half, middle - half} : Span{middle - half, middle + half});
}

void PlotView::endVoltsZoom() {
    volts_.reset();
}

std::optional<VoltsExtent> voltsExtent(const ChannelBlock& block, HiddenChannels hidden) {
    std::optional<VoltsExtent> extent;
    if (block.volts == nullptr || block.samplesPerChannel <= 0) {
        return extent;
    }
    for (int c = 0; c < block.channelCount; ++c) {
        if (channelHidden(hidden, c)) {
            continue;
        }
        // Samples are interleaved by frame: channel c starts at index c and its next sample lies
        // channelCount doubles on.
        const double* volts = block.volts + c;
        VoltsExtent channel{volts[0], volts[0]};
        for (int k = 1; k < block.samplesPerChannel; ++k) {
            const double v = volts[static_cast<std::ptrdiff_t>(k) * block.channelCount];
            channel.lowest = std::min(channel.lowest, v);
            channel.highest = std::max(channel.highest, v);
        }
        extent = extent ? VoltsExtent{std::min(extent->lowest, channel.lowest),
                                      std::max(extent->highest, channel.highest)}
                        : channel;
    }
    return extent;
}

std::string describeView(const PlotView& view, double sampleRate, double timeOrigin) {
    std::string said;
    const PlotCoordinates shown = view.shown();
    if (view.zoomedInTime()) {
        const double zoom = view.timeZoom();
        char factor[32];
        // From 1000 on, %.3g would switch to an exponent, so large factors are written as whole
        // numbers.
        std::snprintf(factor, sizeof factor, zoom >= 100 ? "%.0f" : "%.3g", zoom);
        // The origin is a sample number like the view's edges, so it is subtracted before the
        // division turns samples into seconds.
        const double from = (shown.left - timeOrigin) / sampleRate;
        const double to = (shown.right - timeOrigin) / sampleRate;
        const int decimals = decimalsFor(to - from);
        said = std::string("\xC3\x97") + factor + " \xC2\xB7 " + fixed(from, decimals) + "\xE2\x80\x93" +
               fixed(to, decimals) + " s";
    }
    if (view.zoomedInVolts()) {
        // Ordered by value, since the top of the plot may hold either the higher or the lower
        // volts.
        const double lowest = std::min(shown.top, shown.bottom);
        const double highest = std::max(shown.top, shown.bottom);
        const int decimals = decimalsFor(highest - lowest);
        if (!said.empty()) {
            said += " \xC2\xB7 ";
        }
        said += fixed(lowest, decimals) + "\xE2\x80\x93" + fixed(highest, decimals) + " V";
    }
    return said;
}

} // namespace xscale::display
