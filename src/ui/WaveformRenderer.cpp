#include "ui/WaveformRenderer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define XSCALE_RENDERER_SSE2 1
#else
#define XSCALE_RENDERER_SSE2 0
#endif

namespace xscale::ui {

namespace {

// Device coordinates are held within this many pixels of the plot, so that an off-plot point keeps its
// direction but every later conversion to int is defined.
constexpr double kFar = 1e9;

// Clamps to [-limit, limit], NaN to -limit, so that no later step meets a NaN.
inline double clampTo(double value, double limit) {
    return std::min(std::max(-limit, value), limit);
}

// Coordinates reach the drawing as float. Clamping first keeps the conversion defined for huge values.
inline double asFloat(double value) {
    return static_cast<double>(static_cast<float>(clampTo(value, FLT_MAX)));
}

// The one mapping from user to device coordinates. Monotone in each coordinate, so the extremes of a set
// of values map to the extremes of the mapped set.
class DeviceMapping {
public:
    DeviceMapping(const acquisition::PlotCoordinates& coordinates, const PixelView& view)
        : left_(coordinates.left), top_(coordinates.top), right_(coordinates.right),
          bottom_(coordinates.bottom), width_(view.width), height_(view.height) {}

    double x(double userX) const {
        return clampTo((asFloat(userX) - left_) * width_ / (right_ - left_), kFar);
    }
    double y(double userY) const {
        return clampTo((asFloat(userY) - top_) * height_ / (bottom_ - top_), kFar);
    }

    // The user x at which device x equals edge, for guessing only.
    double userXNear(double edge) const { return left_ + edge * (right_ - left_) / width_; }

private:
    double left_, top_, right_, bottom_, width_, height_;
};

// Rounds down. Exact for device coordinates, which are clamped to +-kFar, and cheaper than std::floor
// on processors without a rounding instruction.
inline int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return truncated - (truncated > value ? 1 : 0);
}

// Where edge lies along a segment with x0 < edge < x1, as a fraction of its length.
inline double fractionAt(double x0, double x1, double edge) {
    return (edge - x0) / (x1 - x0);
}
inline double interpolate(double y0, double y1, double fraction) {
    return y0 + (y1 - y0) * fraction;
}

// The height of the segment (x0, y0)-(x1, y1), x0 <= x1, at device x = edge. Both renderers reach an edge
// crossing only through fractionAt and interpolate, so equal inputs give bit-equal heights.
inline double heightAt(double x0, double y0, double x1, double y1, double edge) {
    if (edge <= x0) {
        return y0;
    }
    if (edge >= x1) {
        return y1;
    }
    return interpolate(y0, y1, fractionAt(x0, x1, edge));
}

// Fills rows floor(min) .. floor(max) of one column, within the image.
inline void fillColumn(const PixelView& view, int column, double h0, double h1, uint32_t color) {
    const int first = std::max(0, floorToInt(std::min(h0, h1)));
    const int last = std::min(view.height - 1, floorToInt(std::max(h0, h1)));
    if (first > last) {
        return; // entirely above or below the image: no pointer into it either
    }
    uint32_t* pixel = view.pixels + first * view.stride + column;
    for (int row = first; row <= last; ++row, pixel += view.stride) {
        *pixel = color;
    }
}

// The line rule on device coordinates, x0 <= x1.
void drawDeviceSegment(const PixelView& view, double x0, double y0, double x1, double y1, uint32_t color) {
    const int firstColumn = std::max(0, floorToInt(x0));
    const int lastColumn = std::min(view.width - 1, floorToInt(x1));
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double leftEdge = column;
        const double rightEdge = column + 1.0;
        const double atLeft = x0 >= leftEdge ? y0 : heightAt(x0, y0, x1, y1, leftEdge);
        const double atRight = x1 <= rightEdge ? y1 : heightAt(x0, y0, x1, y1, rightEdge);
        fillColumn(view, column, atLeft, atRight, color);
    }
}

// Pixels per 64-byte cache line.
constexpr int kStripColumns = 16;

// Fills rows firstRow[c] .. lastRow[c] of one column for each channel c, writing every pixel once: the
// highest channel first, then lower ones only where no higher channel lies. `covered` holds a bit per row.
void paintColumn(const PixelView& view, int column, const int* firstRow, const int* lastRow, int channels,
                 const uint32_t* colors, uint64_t* covered) {
    std::fill_n(covered, (view.height + 63) / 64, uint64_t{0});
    uint32_t* const top = view.pixels + column;
    for (int channel = channels - 1; channel >= 0; --channel) {
        const int first = firstRow[channel];
        const int last = lastRow[channel];
        if (first > last) {
            continue;
        }
        const uint32_t color = colors[channel];
        for (int word = first / 64; word <= last / 64; ++word) {
            uint64_t span = ~uint64_t{0};
            if (word == first / 64) {
                span &= ~uint64_t{0} << (first % 64);
            }
            if (word == last / 64) {
                span &= ~uint64_t{0} >> (63 - last % 64);
            }
            uint64_t fresh = span & ~covered[word];
            covered[word] |= span;
            while (fresh != 0) {
                const int bit = std::countr_zero(fresh);
                const int run = std::countr_one(fresh >> bit);
                uint32_t* pixel = top + (word * 64 + bit) * view.stride;
                for (int row = 0; row < run; ++row, pixel += view.stride) {
                    *pixel = color;
                }
                fresh = bit + run >= 64 ? 0 : fresh & (~uint64_t{0} << (bit + run));
            }
        }
    }
}

bool isDrawable(const PixelView& view) {
    return view.pixels != nullptr && view.width > 0 && view.height > 0;
}

// Per channel, the smallest and largest raw value of `count` (at least one) consecutive interleaved
// samples: one pass over the block, all channels at once.
void scanExtremesPlain(const double* samples, int channels, int count, double* minima, double* maxima) {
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

#if XSCALE_RENDERER_SSE2
// The same for 2 * Registers adjacent channels of samples `stride` doubles apart, two channels per
// register. Unroll rows go through separate registers so that the comparisons overlap; the loop then
// runs at the speed of memory.
template <int Registers, int Unroll>
void scanChannelGroup(const double* samples, std::ptrdiff_t stride, int count, double* minima,
                      double* maxima) {
    __m128d low[Unroll][Registers];
    __m128d high[Unroll][Registers];
    for (int u = 0; u < Unroll; ++u) {
        for (int r = 0; r < Registers; ++r) {
            low[u][r] = high[u][r] = _mm_loadu_pd(samples + 2 * r);
        }
    }
    int k = 0;
    for (; k + Unroll <= count; k += Unroll) {
        for (int u = 0; u < Unroll; ++u) {
            const double* row = samples + (k + u) * stride;
            for (int r = 0; r < Registers; ++r) {
                const __m128d values = _mm_loadu_pd(row + 2 * r);
                low[u][r] = _mm_min_pd(low[u][r], values);
                high[u][r] = _mm_max_pd(high[u][r], values);
            }
        }
    }
    for (; k < count; ++k) {
        const double* row = samples + k * stride;
        for (int r = 0; r < Registers; ++r) {
            const __m128d values = _mm_loadu_pd(row + 2 * r);
            low[0][r] = _mm_min_pd(low[0][r], values);
            high[0][r] = _mm_max_pd(high[0][r], values);
        }
    }
    for (int r = 0; r < Registers; ++r) {
        for (int u = 1; u < Unroll; ++u) {
            low[0][r] = _mm_min_pd(low[0][r], low[u][r]);
            high[0][r] = _mm_max_pd(high[0][r], high[u][r]);
        }
        _mm_storeu_pd(minima + 2 * r, low[0][r]);
        _mm_storeu_pd(maxima + 2 * r, high[0][r]);
    }
}
#endif

void scanExtremes(const double* samples, int channels, int count, double* minima, double* maxima) {
#if XSCALE_RENDERER_SSE2
    if (channels % 2 == 0) {
        switch (channels) {
        case 2:
            return scanChannelGroup<1, 4>(samples, channels, count, minima, maxima);
        case 4:
            return scanChannelGroup<2, 2>(samples, channels, count, minima, maxima);
        default:
            // Eight channels at a time; a column's samples are still in cache for the next eight.
            int channel = 0;
            for (; channel + 8 <= channels; channel += 8) {
                scanChannelGroup<4, 1>(samples + channel, channels, count, minima + channel,
                                       maxima + channel);
            }
            for (; channel < channels; channel += 2) {
                scanChannelGroup<1, 1>(samples + channel, channels, count, minima + channel,
                                       maxima + channel);
            }
            return;
        }
    }
#endif
    scanExtremesPlain(samples, channels, count, minima, maxima);
}

// The first sample k in [low, count] whose device x is >= edge (count if none). Device x grows with k,
// and the guess is usually exact or one off, so this mostly costs two mappings.
int firstSampleAtOrAfter(const DeviceMapping& mapping, double edge, int low, int count, double guess) {
    const auto below = [&](int k) { return mapping.x(k) < edge; };
    int high = count;
    // Written so that a guess of NaN, from absurd coordinates, lands on low.
    const int probe = guess > low ? static_cast<int>(std::min(std::ceil(guess), double(count))) : low;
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
    const std::size_t perStrip = static_cast<std::size_t>(kStripColumns) * channels;

    const auto atLeast = [](auto& scratch, std::size_t size) {
        if (scratch.size() < size) {
            scratch.resize(size);
        }
        return scratch.data();
    };
    int* const firstAt = atLeast(firstSampleAtEdge_, static_cast<std::size_t>(width) + 1);
    double* const minima = atLeast(perChannel_, static_cast<std::size_t>(channels) * 4);
    double* const maxima = minima + channels;
    double* crossingAtLeft = maxima + channels;
    double* crossingAtRight = crossingAtLeft + channels;
    int* const firstRows = atLeast(stripRows_, 2 * perStrip);
    int* const lastRows = firstRows + perStrip;
    uint64_t* const covered = atLeast(coveredRows_, (static_cast<std::size_t>(view.height) + 63) / 64);

    for (int edge = 0, first = 0; edge <= width; ++edge) {
        first = firstSampleAtOrAfter(mapping, edge, first, count, mapping.userXNear(edge));
        firstAt[edge] = first;
    }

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
        const double fraction = fractionAt(xBefore, xAfter, edge);
        const double* before = sampleAt(after - 1);
        const double* at = sampleAt(after);
        for (int channel = 0; channel < channels; ++channel) {
            heights[channel] = interpolate(mapping.y(before[channel]), mapping.y(at[channel]), fraction);
        }
        return true;
    };

    // The polyline reaches columns [firstColumn, endColumn).
    int firstColumn = 0;
    while (firstColumn < width && firstAt[firstColumn + 1] == 0) {
        ++firstColumn;
    }
    int endColumn = firstColumn;
    while (endColumn < width && firstAt[endColumn] < count) {
        ++endColumn;
    }

    bool crossesLeft = firstColumn < endColumn && crossEdge(firstColumn, crossingAtLeft);
    // Spans are found for a strip of columns as wide as a cache line of pixels, then painted, so that the
    // pixels' cache lines are not pushed out by the samples between one column and the next.
    for (int stripStart = firstColumn; stripStart < endColumn; stripStart += kStripColumns) {
        const int stripEnd = std::min(endColumn, stripStart + kStripColumns);
        for (int column = stripStart; column < stripEnd; ++column) {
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
            int* const firstRow = firstRows + static_cast<std::ptrdiff_t>(column - stripStart) * channels;
            int* const lastRow = lastRows + static_cast<std::ptrdiff_t>(column - stripStart) * channels;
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
                // Every column of the polyline has samples or crossings, so low and high are finite.
                firstRow[channel] = std::max(0, floorToInt(low));
                lastRow[channel] = std::min(view.height - 1, floorToInt(high));
            }
            std::swap(crossingAtLeft, crossingAtRight);
            crossesLeft = crossesRight;
        }
        for (int column = stripStart; column < stripEnd; ++column) {
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(column - stripStart) * channels;
            paintColumn(view, column, firstRows + offset, lastRows + offset, channels, colors, covered);
        }
    }
}

} // namespace xscale::ui
