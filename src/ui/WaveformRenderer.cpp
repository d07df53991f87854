#include "ui/WaveformRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace xscale::ui {

namespace {

// Device coordinates are held within this many pixels of the plot, so that an off-plot point keeps its
// direction but every later conversion to int is defined.
constexpr double kFar = 1e9;

// Coordinates reach the drawing as float. Clamping first keeps the conversion defined for huge values.
inline double asFloat(double value) {
    return static_cast<double>(static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX))));
}

// The one mapping from user to device coordinates. Monotone in each coordinate, so the extremes of a set
// of values map to the extremes of the mapped set.
class DeviceMapping {
public:
    DeviceMapping(const acquisition::PlotCoordinates& coordinates, const PixelView& view)
        : left_(coordinates.left), top_(coordinates.top), right_(coordinates.right),
          bottom_(coordinates.bottom), width_(view.width), height_(view.height) {}

    double x(double userX) const {
        return std::clamp((asFloat(userX) - left_) * width_ / (right_ - left_), -kFar, kFar);
    }
    double y(double userY) const {
        return std::clamp((asFloat(userY) - top_) * height_ / (bottom_ - top_), -kFar, kFar);
    }

    // The user x at which device x equals edge, for guessing only.
    double userXNear(double edge) const { return left_ + edge * (right_ - left_) / width_; }

private:
    double left_, top_, right_, bottom_, width_, height_;
};

// The height of the segment (x0, y0)-(x1, y1), x0 <= x1, at device x = edge. Both renderers evaluate edge
// crossings only through this, so equal inputs give bit-equal heights.
inline double heightAt(double x0, double y0, double x1, double y1, double edge) {
    if (edge <= x0) {
        return y0;
    }
    if (edge >= x1) {
        return y1;
    }
    return y0 + (y1 - y0) * ((edge - x0) / (x1 - x0));
}

// Fills rows floor(min) .. floor(max) of one column, within the image.
inline void fillColumn(const PixelView& view, int column, double h0, double h1, uint32_t color) {
    const int first = std::max(0, static_cast<int>(std::floor(std::min(h0, h1))));
    const int last = std::min(view.height - 1, static_cast<int>(std::floor(std::max(h0, h1))));
    uint32_t* pixel = view.pixels + first * view.stride + column;
    for (int row = first; row <= last; ++row, pixel += view.stride) {
        *pixel = color;
    }
}

// The line rule on device coordinates, x0 <= x1.
void drawDeviceSegment(const PixelView& view, double x0, double y0, double x1, double y1, uint32_t color) {
    const int firstColumn = std::max(0, static_cast<int>(std::floor(x0)));
    const int lastColumn = std::min(view.width - 1, static_cast<int>(std::floor(x1)));
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double leftEdge = column;
        const double rightEdge = column + 1.0;
        const double atLeft = x0 >= leftEdge ? y0 : heightAt(x0, y0, x1, y1, leftEdge);
        const double atRight = x1 <= rightEdge ? y1 : heightAt(x0, y0, x1, y1, rightEdge);
        fillColumn(view, column, atLeft, atRight, color);
    }
}

bool isDrawable(const PixelView& view) {
    return view.pixels != nullptr && view.width > 0 && view.height > 0;
}

// Per channel, the smallest and largest raw value of `samples` consecutive interleaved samples (at least
// one). One pass over the block, all channels at once; the lanes let the compiler use vector min/max.
template <int Channels> void scanExtremes(const double* samples, int count, double* minima, double* maxima) {
    constexpr int kLanes = Channels >= 8 ? Channels : 8;
    constexpr int kSamplesPerStep = kLanes / Channels;
    double low[kLanes];
    double high[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        low[lane] = high[lane] = samples[lane % Channels];
    }
    int k = 0;
    for (; k + kSamplesPerStep <= count; k += kSamplesPerStep) {
        const double* step = samples + static_cast<std::ptrdiff_t>(k) * Channels;
        for (int lane = 0; lane < kLanes; ++lane) {
            low[lane] = step[lane] < low[lane] ? step[lane] : low[lane];
            high[lane] = step[lane] > high[lane] ? step[lane] : high[lane];
        }
    }
    for (; k < count; ++k) {
        const double* sample = samples + static_cast<std::ptrdiff_t>(k) * Channels;
        for (int channel = 0; channel < Channels; ++channel) {
            low[channel] = std::min(low[channel], sample[channel]);
            high[channel] = std::max(high[channel], sample[channel]);
        }
    }
    for (int channel = 0; channel < Channels; ++channel) {
        minima[channel] = low[channel];
        maxima[channel] = high[channel];
        for (int lane = channel + Channels; lane < kLanes; lane += Channels) {
            minima[channel] = std::min(minima[channel], low[lane]);
            maxima[channel] = std::max(maxima[channel], high[lane]);
        }
    }
}

void scanExtremesAnyCount(const double* samples, int channels, int count, double* minima, double* maxima) {
    std::copy(samples, samples + channels, minima);
    std::copy(samples, samples + channels, maxima);
    for (int k = 1; k < count; ++k) {
        const double* sample = samples + static_cast<std::ptrdiff_t>(k) * channels;
        for (int channel = 0; channel < channels; ++channel) {
            minima[channel] = std::min(minima[channel], sample[channel]);
            maxima[channel] = std::max(maxima[channel], sample[channel]);
        }
    }
}

void scanExtremes(const double* samples, int channels, int count, double* minima, double* maxima) {
    switch (channels) {
    case 1:
        return scanExtremes<1>(samples, count, minima, maxima);
    case 2:
        return scanExtremes<2>(samples, count, minima, maxima);
    case 4:
        return scanExtremes<4>(samples, count, minima, maxima);
    case 8:
        return scanExtremes<8>(samples, count, minima, maxima);
    case 16:
        return scanExtremes<16>(samples, count, minima, maxima);
    default:
        return scanExtremesAnyCount(samples, channels, count, minima, maxima);
    }
}

// The first sample k in [low, count] whose device x is >= edge (count if none). Device x grows with k,
// and the guess is usually exact or one off, so this mostly costs two mappings.
int firstSampleAtOrAfter(const DeviceMapping& mapping, double edge, int low, int count, double guess) {
    const auto below = [&](int k) { return mapping.x(k) < edge; };
    int high = count;
    const int probe = static_cast<int>(std::clamp(std::ceil(guess), double(low), double(count)));
    if (probe < count && below(probe)) {
        low = probe + 1;
        if (low == count || !below(low)) {
            return low;
        }
        ++low;
    } else {
        high = probe;
        if (probe == low || below(probe - 1)) {
            return probe;
        }
        --high;
    }
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (below(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

} // namespace

void drawSegment(PixelView view, const acquisition::PlotCoordinates& coordinates, double x0, double y0,
                 double x1, double y1, uint32_t color) {
    if (!isDrawable(view)) {
        return;
    }
    const DeviceMapping mapping(coordinates, view);
    double deviceX0 = mapping.x(x0);
    double deviceY0 = mapping.y(y0);
    double deviceX1 = mapping.x(x1);
    double deviceY1 = mapping.y(y1);
    if (deviceX1 < deviceX0) {
        std::swap(deviceX0, deviceX1);
        std::swap(deviceY0, deviceY1);
    }
    drawDeviceSegment(view, deviceX0, deviceY0, deviceX1, deviceY1, color);
}

void renderEverySegment(PixelView view, const acquisition::PlotCoordinates& coordinates,
                        const ChannelBlock& block, const uint32_t* colors) {
    const int channels = block.channelCount;
    for (int channel = 0; channel < channels; ++channel) {
        for (int k = 0; k + 1 < block.samplesPerChannel; ++k) {
            const double* sample = block.volts + static_cast<std::ptrdiff_t>(k) * channels + channel;
            drawSegment(view, coordinates, k, sample[0], k + 1, sample[channels], colors[channel]);
        }
    }
}

void WaveformRenderer::render(PixelView view, const acquisition::PlotCoordinates& coordinates,
                              const ChannelBlock& block, const uint32_t* colors) {
    const int channels = block.channelCount;
    const int count = block.samplesPerChannel;
    if (!isDrawable(view) || channels <= 0 || count < 2 || !(coordinates.left < coordinates.right)) {
        return;
    }
    const DeviceMapping mapping(coordinates, view);
    const int width = view.width;

    if (firstSampleAtEdge_.size() < static_cast<std::size_t>(width) + 1) {
        firstSampleAtEdge_.resize(static_cast<std::size_t>(width) + 1);
    }
    int* firstAt = firstSampleAtEdge_.data();
    for (int edge = 0, low = 0; edge <= width; ++edge) {
        low = firstSampleAtOrAfter(mapping, edge, low, count, mapping.userXNear(edge));
        firstAt[edge] = low;
    }

    if (perChannel_.size() < static_cast<std::size_t>(channels) * 4) {
        perChannel_.resize(static_cast<std::size_t>(channels) * 4);
    }
    double* minima = perChannel_.data();
    double* maxima = minima + channels;
    double* crossingAtLeft = maxima + channels;
    double* crossingAtRight = crossingAtLeft + channels;

    const auto sampleAt = [&](int k) { return block.volts + static_cast<std::ptrdiff_t>(k) * channels; };
    // Whether a segment passes through the edge strictly between two samples; if so, where, per channel.
    const auto crossEdge = [&](int edge, double* heights) {
        const int after = firstAt[edge];
        if (after == 0 || after == count) {
            return false;
        }
        const double xBefore = mapping.x(after - 1);
        const double xAfter = mapping.x(after);
        if (xAfter == edge) {
            return false;
        }
        const double* before = sampleAt(after - 1);
        const double* at = sampleAt(after);
        for (int channel = 0; channel < channels; ++channel) {
            heights[channel] =
                heightAt(xBefore, mapping.y(before[channel]), xAfter, mapping.y(at[channel]), edge);
        }
        return true;
    };

    int column = 0;
    while (column < width && firstAt[column + 1] == 0) {
        ++column;
    }
    bool crossesLeft = column < width && crossEdge(column, crossingAtLeft);
    for (; column < width && firstAt[column] < count; ++column) {
        const int rightEdge = column + 1;
        const bool crossesRight = crossEdge(rightEdge, crossingAtRight);
        // The samples inside [column, column + 1], including one that lies exactly on the right edge.
        const int first = firstAt[column];
        int end = firstAt[rightEdge];
        if (end < count && mapping.x(end) == rightEdge) {
            ++end;
        }
        const bool hasSamples = end > first;
        if (hasSamples) {
            scanExtremes(sampleAt(first), channels, end - first, minima, maxima);
        }
        for (int channel = 0; channel < channels; ++channel) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            if (hasSamples) {
                const double a = mapping.y(minima[channel]);
                const double b = mapping.y(maxima[channel]);
                low = std::min(a, b);
                high = std::max(a, b);
            }
            if (crossesLeft) {
                low = std::min(low, crossingAtLeft[channel]);
                high = std::max(high, crossingAtLeft[channel]);
            }
            if (crossesRight) {
                low = std::min(low, crossingAtRight[channel]);
                high = std::max(high, crossingAtRight[channel]);
            }
            if (low <= high) {
                fillColumn(view, column, low, high, colors[channel]);
            }
        }
        std::swap(crossingAtLeft, crossingAtRight);
        crossesLeft = crossesRight;
    }
}

} // namespace xscale::ui
