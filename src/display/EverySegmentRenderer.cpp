// The reference renderer: the line rule of WaveformRenderer.h applied to every segment, as plainly as it
// can be written. It includes nothing of the fast renderer's and shares no code with it, so that a fault
// in either one's mapping or interpolation shows as differing pixels instead of passing both.

#include "display/WaveformRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

namespace xscale::display {

namespace {

// Clamps to [-limit, limit], NaN to -limit.
double clampNanLow(double value, double limit) {
    return std::isnan(value) ? -limit : std::clamp(value, -limit, limit);
}

// floor() as an int, for device coordinates (within +-1e9 pixels). std::floor would be a library call on
// processors without SSE4.1 and make this renderer, the benchmarks' baseline, half again as slow.
int floorOf(double value) {
    const int towardZero = static_cast<int>(value);
    return value < towardZero ? towardZero - 1 : towardZero;
}

struct DevicePoint {
    double x;
    double y;
};

DevicePoint toDevice(const PixelView& view, const PlotCoordinates& plot, double x, double y) {
    const auto f = [](double value) {
        return static_cast<double>(static_cast<float>(clampNanLow(value, FLT_MAX)));
    };
    const auto near = [](double value) { return clampNanLow(value, 1e9); };
    return DevicePoint{near((f(x) - plot.left) * view.width / (plot.right - plot.left)),
                       near((f(y) - plot.top) * view.height / (plot.bottom - plot.top))};
}

// Rows floor(min(a, b)) .. floor(max(a, b)) of one column, those inside the image.
void fillRows(const PixelView& view, int column, double a, double b, uint32_t color) {
    const int first = std::max(floorOf(std::min(a, b)), 0);
    const int last = std::min(floorOf(std::max(a, b)), view.height - 1);
    for (int row = first; row <= last; ++row) {
        view.pixels[row * view.stride + column] = color;
    }
}

} // namespace

void drawSegment(PixelView view, const PlotCoordinates& coordinates, double x0, double y0, double x1,
                 double y1, uint32_t color) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        return;
    }
    DevicePoint from = toDevice(view, coordinates, x0, y0);
    DevicePoint to = toDevice(view, coordinates, x1, y1);
    if (to.x < from.x) {
        std::swap(from, to);
    }
    // Its height at a column edge: an end point's own where its part in the column ends at that point.
    const auto heightAt = [&](double edge) {
        if (edge <= from.x) {
            return from.y;
        }
        if (edge >= to.x) {
            return to.y;
        }
        return from.y + (to.y - from.y) * ((edge - from.x) / (to.x - from.x));
    };
    const int firstColumn = std::max(floorOf(from.x), 0);
    const int lastColumn = std::min(floorOf(to.x), view.width - 1);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        fillRows(view, column, heightAt(column), heightAt(column + 1.0), color);
    }
}

void renderEverySegment(PixelView view, const PlotCoordinates& coordinates, const ChannelBlock& block,
                        const uint32_t* colors, HiddenChannels hidden) {
    const int channels = block.channelCount;
    for (int channel = 0; channel < channels; ++channel) {
        if (channelHidden(hidden, channel)) {
            continue;
        }
        if (block.samplesPerChannel == 1) {
            const double volts = block.volts[channel];
            drawSegment(view, coordinates, 0, volts, 0, volts, colors[channel]);
        }
        for (int k = 0; k + 1 < block.samplesPerChannel; ++k) {
            const double* sample = block.volts + static_cast<std::ptrdiff_t>(k) * channels + channel;
            drawSegment(view, coordinates, k, sample[0], k + 1, sample[channels], colors[channel]);
        }
    }
}

} // namespace xscale::display
