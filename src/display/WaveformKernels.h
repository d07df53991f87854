#pragma once
// The fast renderer's work per column, written once for every vector width: the scan for each channel's
// extremes, its heights where segments cross a column edge, the rows its span covers, and the painting.
// A vector type V offers V::kLanes doubles and the few operations below; V::Half is the next narrower
// type, which takes the channels left over. The scalar type serves every build, SSE2 every x86 build, and
// WaveformRendererAvx2.cpp adds its own type and compiles this header for AVX2. Only the fast renderer
// uses it: the reference renderer follows the line rule on its own.

// Its only include, for the reason given there.
#include "display/WaveformKernelIncludes.h"

namespace xscale::display {

// The rows one channel shows in one column, and its colour: what the fast renderer paints.
struct ColumnPiece {
    int first;
    int last;
    uint32_t color;
};

// Each channel's vertical mapping and rows, as the kernels need them: a channel's heights are found
// within its own rows, and its spans taken down to them by their first row of the image.
struct SpanSetup {
    int channels;
    const double* top; // per channel
    const double* height;
    const double* span;    // bottom - top
    const double* lastRow; // counted from its first
    const int* firstRow;
};

// Columns are painted in strips of this many, as wide as a 64-byte cache line of pixels.
inline constexpr int kStripColumns = 16;

// One strip to paint: each column's pieces, disjoint, in any order.
struct StripPaint {
    uint32_t* pixels; // row 0 of the strip's first column
    std::ptrdiff_t stride;
    int columns;               // at most kStripColumns
    bool fullWidth;            // kStripColumns pixels from each row's first lie within the image
    const ColumnPiece* pieces; // column j's from j * piecesPerColumn on
    const int* pieceCounts;
    int piecesPerColumn;
    uint32_t* rowEvents;   // one more than the image's rows, whatever they hold: paintStrip sets them
    uint32_t* startColors; // kStripColumns per row of the image
};

// A renderer path's kernels (below).
struct ColumnKernels {
    void (*edgeHeights)(const SpanSetup& setup, const double* before, const double* at, double xBefore,
                        double xAfter, double edge, double* heights);
    void (*columnRows)(const SpanSetup& setup, const double* frames, int count, const double* atLeft,
                       const double* atRight, double* minima, double* maxima, int* firstRow, int* lastRow);
    void (*paintStrip)(const StripPaint& strip);
};

#if XSCALE_AVX2
// In WaveformRendererAvx2.cpp; only for a processor with AVX2.
extern const ColumnKernels kAvx2Kernels;
#endif

// Internal to each file that includes this, so that no copy compiled for AVX2 stands in for another.
namespace {

// Device coordinates are held within this many pixels of the plot, so that an off-plot point keeps its
// direction but every later conversion to int is defined.
constexpr double kFar = 1e9;
// Coordinates reach the drawing as float; clamping first keeps the rounding defined for huge values.
constexpr double kFloatLimit = FLT_MAX;

// Clamps to [-limit, limit], NaN to -limit, so that no later step meets a NaN.
inline double clampTo(double value, double limit) {
    const double above = -limit < value ? value : -limit;
    return limit < above ? limit : above;
}

// Rounds down. Exact for device coordinates, which are clamped to +-kFar, and cheaper than std::floor
// on processors without a rounding instruction.
inline int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return truncated - (truncated > value ? 1 : 0);
}

// Vector registers the scans may fill: 16 on x86-64, 8 on 32-bit x86.
constexpr int kVectorRegisters = sizeof(void*) == 8 ? 16 : 8;
// Pairs of minimum and maximum accumulators that leave registers for the loads.
constexpr int kAccumulatorPairs = kVectorRegisters / 4;

// One double a lane: the plain path, and any channel left over by a vector type.
struct ScalarLanes {
    using D = double;
    using Half = ScalarLanes;
    static constexpr int kLanes = 1;
    static constexpr int kPixels = 1; // the plain path paints column by column

    static D load(const double* from) { return *from; }
    static void store(double* to, D value) { *to = value; }
    static D set(double value) { return value; }
    static D add(D a, D b) { return a + b; }
    static D sub(D a, D b) { return a - b; }
    static D mul(D a, D b) { return a * b; }
    static D div(D a, D b) { return a / b; }
    static D min(D a, D b) { return b < a ? b : a; }
    static D max(D a, D b) { return a < b ? b : a; }
    static D clamp(D value, double limit) { return clampTo(value, limit); }
    static D roundToFloat(D value) { return static_cast<double>(static_cast<float>(value)); }
    // Rows floor(low) .. floor(high) within 0 .. lastRow, each taken down by `offset`; low and high are
    // finite device heights.
    static void storeRows(int* first, int* last, D low, D high, D lastRow, const int* offset) {
        *first = floorToInt(low < 0.0 ? 0.0 : low) + *offset;
        *last = floorToInt(high < lastRow ? high : lastRow) + *offset;
    }
};

#if XSCALE_SSE2
struct Sse2Lanes {
    using D = __m128d;
    using Half = ScalarLanes;
    static constexpr int kLanes = 2;
    using P = __m128i;
    static constexpr int kPixels = 4;

    static P setPixels(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
    static P columnNumbers(int first) { return _mm_setr_epi32(first, first + 1, first + 2, first + 3); }
    static P equalPixels(P a, P b) { return _mm_cmpeq_epi32(a, b); }
    static P loadPixels(const uint32_t* from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    }
    static void storePixels(uint32_t* to, P pixels) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixels);
    }
    // `color` where `mask` is set, `image` elsewhere.
    static P blendPixels(P image, P color, P mask) {
        return _mm_or_si128(_mm_and_si128(mask, color), _mm_andnot_si128(mask, image));
    }

    static D load(const double* from) { return _mm_loadu_pd(from); }
    static void store(double* to, D value) { _mm_storeu_pd(to, value); }
    static D set(double value) { return _mm_set1_pd(value); }
    static D add(D a, D b) { return _mm_add_pd(a, b); }
    static D sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D div(D a, D b) { return _mm_div_pd(a, b); }
    static D min(D a, D b) { return _mm_min_pd(a, b); }
    static D max(D a, D b) { return _mm_max_pd(a, b); }
    // As clampTo: the comparisons answer false for NaN, which then becomes -limit.
    static D clamp(D value, double limit) {
        return _mm_min_pd(_mm_max_pd(value, _mm_set1_pd(-limit)), _mm_set1_pd(limit));
    }
    static D roundToFloat(D value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }
    static void storeRows(int* first, int* last, D low, D high, D lastRow, const int* offset) {
        // Truncation rounds down from 0 upwards; below that, one is taken off where it rounded up.
        const __m128i firstRows = _mm_cvttpd_epi32(_mm_max_pd(low, _mm_setzero_pd()));
        const D capped = _mm_min_pd(high, lastRow);
        const D truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(capped));
        const D roundedUp = _mm_and_pd(_mm_cmpgt_pd(truncated, capped), _mm_set1_pd(1.0));
        const __m128i lastRows = _mm_cvttpd_epi32(_mm_sub_pd(truncated, roundedUp));
        const __m128i offsets = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(offset));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(first), _mm_add_epi32(firstRows, offsets));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(last), _mm_add_epi32(lastRows, offsets));
    }
};
#endif

// The line rule's device y of kLanes channels' volts at once, from channel `from` on, each within its rows.
template <class V> class HeightMapping {
public:
    using D = typename V::D;
    HeightMapping(const SpanSetup& setup, int from)
        : top_(V::load(setup.top + from)), height_(V::load(setup.height + from)),
          span_(V::load(setup.span + from)) {}

    D y(D volts) const {
        const D asFloat = V::roundToFloat(V::clamp(volts, kFloatLimit));
        return V::clamp(V::div(V::mul(V::sub(asFloat, top_), height_), span_), kFar);
    }

private:
    D top_, height_, span_;
};

// Per channel, the extremes of `count` (at least one) frames `stride` doubles apart. Unroll frames go
// through separate registers so that the comparisons overlap.
template <class V, int Registers, int Unroll>
void scanGroup(const double* frames, std::ptrdiff_t stride, int count, double* minima, double* maxima) {
    using D = typename V::D;
    constexpr int L = V::kLanes;
    D low[Unroll][Registers];
    D high[Unroll][Registers];
    for (int u = 0; u < Unroll; ++u) {
        for (int r = 0; r < Registers; ++r) {
            low[u][r] = high[u][r] = V::load(frames + r * L);
        }
    }
    int k = 0;
    for (; k + Unroll <= count; k += Unroll) {
        for (int u = 0; u < Unroll; ++u) {
            const double* frame = frames + (k + u) * stride;
            for (int r = 0; r < Registers; ++r) {
                const D values = V::load(frame + r * L);
                low[u][r] = V::min(low[u][r], values);
                high[u][r] = V::max(high[u][r], values);
            }
        }
    }
    for (; k < count; ++k) {
        const double* frame = frames + k * stride;
        for (int r = 0; r < Registers; ++r) {
            const D values = V::load(frame + r * L);
            low[0][r] = V::min(low[0][r], values);
            high[0][r] = V::max(high[0][r], values);
        }
    }
    for (int r = 0; r < Registers; ++r) {
        for (int u = 1; u < Unroll; ++u) {
            low[0][r] = V::min(low[0][r], low[u][r]);
            high[0][r] = V::max(high[0][r], high[u][r]);
        }
        V::store(minima + r * L, low[0][r]);
        V::store(maxima + r * L, high[0][r]);
    }
}

// The extremes of `channels` adjacent channels of frames `stride` doubles apart, one pass for as many
// channels as the registers hold; leftover channels go to the narrower type.
template <class V>
void scanChannels(const double* frames, std::ptrdiff_t stride, int channels, int count, double* minima,
                  double* maxima) {
    constexpr int L = V::kLanes;
    if constexpr (L > 1) {
        // Fewer channels than lanes: each vector holds two whole frames, folded together at the end.
        if (2 * channels == L && stride == channels && count >= 2) {
            double low[L];
            double high[L];
            scanGroup<V, 1, kAccumulatorPairs>(frames, L, count / 2, low, high);
            const double* lastFrame = frames + (count - 1) * stride;
            for (int c = 0; c < channels; ++c) {
                minima[c] = ScalarLanes::min(low[c], low[c + channels]);
                maxima[c] = ScalarLanes::max(high[c], high[c + channels]);
                if (count % 2 != 0) {
                    minima[c] = ScalarLanes::min(minima[c], lastFrame[c]);
                    maxima[c] = ScalarLanes::max(maxima[c], lastFrame[c]);
                }
            }
            return;
        }
    }
    int c = 0;
    for (; c + kAccumulatorPairs * L <= channels; c += kAccumulatorPairs * L) {
        scanGroup<V, kAccumulatorPairs, 1>(frames + c, stride, count, minima + c, maxima + c);
    }
    if constexpr (kAccumulatorPairs > 2) {
        if (c + 2 * L <= channels) {
            scanGroup<V, 2, kAccumulatorPairs / 2>(frames + c, stride, count, minima + c, maxima + c);
            c += 2 * L;
        }
    }
    for (; c + L <= channels; c += L) {
        scanGroup<V, 1, kAccumulatorPairs>(frames + c, stride, count, minima + c, maxima + c);
    }
    if constexpr (L > 1) {
        if (c < channels) {
            scanChannels<typename V::Half>(frames + c, stride, channels - c, count, minima + c, maxima + c);
        }
    }
}

// The height at `fraction` of the way from y0 to y1, as the line rule computes it: the only place the
// fast renderer interpolates, on every path.
template <class V> typename V::D interpolate(typename V::D y0, typename V::D y1, typename V::D fraction) {
    return V::add(y0, V::mul(V::sub(y1, y0), fraction));
}

// The heights of channels `from` onwards at a column edge that a segment crosses `fraction` of the way
// from frame `before` to frame `at`.
template <class V>
void edgeHeightsFrom(const SpanSetup& setup, int from, const double* before, const double* at,
                     double fraction, double* heights) {
    const typename V::D along = V::set(fraction);
    int c = from;
    for (; c + V::kLanes <= setup.channels; c += V::kLanes) {
        const HeightMapping<V> mapping(setup, c);
        V::store(heights + c,
                 interpolate<V>(mapping.y(V::load(before + c)), mapping.y(V::load(at + c)), along));
    }
    if constexpr (V::kLanes > 1) {
        if (c < setup.channels) {
            edgeHeightsFrom<typename V::Half>(setup, c, before, at, fraction, heights);
        }
    }
}

// The rows of channels `from` onwards in one column: between the mapped extremes of its samples (when it
// has any) and its edge heights (where given), floored and kept within the channel's rows.
template <class V>
void columnRowsFrom(const SpanSetup& setup, int from, bool hasSamples, const double* minima,
                    const double* maxima, const double* atLeft, const double* atRight, int* firstRow,
                    int* lastRow) {
    using D = typename V::D;
    int c = from;
    for (; c + V::kLanes <= setup.channels; c += V::kLanes) {
        const HeightMapping<V> mapping(setup, c);
        D low = V::set(kFar * 2);
        D high = V::set(-kFar * 2);
        if (hasSamples) {
            const D a = mapping.y(V::load(minima + c));
            const D b = mapping.y(V::load(maxima + c));
            low = V::min(a, b);
            high = V::max(a, b);
        }
        if (atLeft != nullptr) {
            low = V::min(low, V::load(atLeft + c));
            high = V::max(high, V::load(atLeft + c));
        }
        if (atRight != nullptr) {
            low = V::min(low, V::load(atRight + c));
            high = V::max(high, V::load(atRight + c));
        }
        V::storeRows(firstRow + c, lastRow + c, low, high, V::load(setup.lastRow + c), setup.firstRow + c);
    }
    if constexpr (V::kLanes > 1) {
        if (c < setup.channels) {
            columnRowsFrom<typename V::Half>(setup, c, hasSamples, minima, maxima, atLeft, atRight, firstRow,
                                             lastRow);
        }
    }
}

// Every channel's height at device x = edge, which lies strictly between the frames' device x.
template <class V>
void edgeHeights(const SpanSetup& setup, const double* before, const double* at, double xBefore,
                 double xAfter, double edge, double* heights) {
    edgeHeightsFrom<V>(setup, 0, before, at, (edge - xBefore) / (xAfter - xBefore), heights);
}

// One column's rows per channel from `count` frames (none if 0) and the edge heights where given.
template <class V>
void columnRows(const SpanSetup& setup, const double* frames, int count, const double* atLeft,
                const double* atRight, double* minima, double* maxima, int* firstRow, int* lastRow) {
    if (count > 0) {
        scanChannels<V>(frames, setup.channels, setup.channels, count, minima, maxima);
    }
    columnRowsFrom<V>(setup, 0, count > 0, minima, maxima, atLeft, atRight, firstRow, lastRow);
}

inline void paintRows(uint32_t* top, std::ptrdiff_t stride, int first, int last, uint32_t color) {
    uint32_t* pixel = top + first * stride;
    for (int row = first; row <= last; ++row, pixel += stride) {
        *pixel = color;
    }
}

inline void paintByColumn(const StripPaint& strip) {
    for (int j = 0; j < strip.columns; ++j) {
        const ColumnPiece* pieces = strip.pieces + j * strip.piecesPerColumn;
        for (int i = 0; i < strip.pieceCounts[j]; ++i) {
            paintRows(strip.pixels + j, strip.stride, pieces[i].first, pieces[i].last, pieces[i].color);
        }
    }
}

// The rows a strip's pieces reach, and how many pixels they cover.
struct StripExtent {
    int firstRow;
    int lastRow; // -1 when the strip has no pieces
    int pixels;
};

inline StripExtent extentOf(const StripPaint& strip) {
    StripExtent extent{1 << 30, -1, 0};
    for (int j = 0; j < strip.columns; ++j) {
        const ColumnPiece* pieces = strip.pieces + j * strip.piecesPerColumn;
        for (int i = 0; i < strip.pieceCounts[j]; ++i) {
            extent.firstRow = extent.firstRow < pieces[i].first ? extent.firstRow : pieces[i].first;
            extent.lastRow = extent.lastRow > pieces[i].last ? extent.lastRow : pieces[i].last;
            extent.pixels += pieces[i].last - pieces[i].first + 1;
        }
    }
    return extent;
}

// A row's event bits say which columns start a piece there (low half) or end one just above (high half).
// They are set up here for the rows this strip reaches, whatever an earlier strip left there, with each
// piece's colour where it starts.
inline void setRowEvents(const StripPaint& strip, const StripExtent& extent) {
    static_assert(kStripColumns <= 16, "a row's events hold 16 columns of starts and of ends");
    uint32_t* const events = strip.rowEvents;
    for (int r = extent.firstRow; r <= extent.lastRow + 1; ++r) {
        events[r] = 0;
    }
    for (int j = 0; j < strip.columns; ++j) {
        const ColumnPiece* pieces = strip.pieces + j * strip.piecesPerColumn;
        for (int i = 0; i < strip.pieceCounts[j]; ++i) {
            const ColumnPiece& piece = pieces[i];
            events[piece.first] |= 1u << j;
            events[piece.last + 1] |= 1u << (j + 16);
            strip.startColors[piece.first * kStripColumns + j] = piece.color;
        }
    }
}

// Each column of a strip's colour and whether it is inside a piece, kept in registers: lanes change by
// comparing their column numbers, since storing lanes one by one and loading the vector back would stall
// on every event.
template <class V> class StripLanes {
public:
    StripLanes() {
        for (int v = 0; v < kVectors; ++v) {
            columns_[v] = V::columnNumbers(v * P);
            color_[v] = mask_[v] = V::setPixels(0);
        }
    }

    // The columns of `ends` leave their pieces.
    void end(uint32_t ends) {
        for (; ends != 0; ends &= ends - 1) {
            const typename V::P column = V::setPixels(static_cast<uint32_t>(std::countr_zero(ends)));
            for (int v = 0; v < kVectors; ++v) {
                mask_[v] = V::blendPixels(mask_[v], V::setPixels(0), V::equalPixels(columns_[v], column));
            }
        }
    }

    // The columns of `starts` enter pieces of the colours `rowColors` gives them.
    void start(uint32_t starts, const uint32_t* rowColors) {
        for (; starts != 0; starts &= starts - 1) {
            const int j = std::countr_zero(starts);
            const typename V::P column = V::setPixels(static_cast<uint32_t>(j));
            const typename V::P startColor = V::setPixels(rowColors[j]);
            for (int v = 0; v < kVectors; ++v) {
                const typename V::P here = V::equalPixels(columns_[v], column);
                mask_[v] = V::blendPixels(mask_[v], here, here);
                color_[v] = V::blendPixels(color_[v], startColor, here);
            }
        }
    }

    // Paints the row's columns that are inside a piece, `insideBits` a bit each.
    void paint(uint32_t* row, uint32_t insideBits) const {
        if (insideBits == (1u << kStripColumns) - 1) {
            for (int v = 0; v < kVectors; ++v) {
                V::storePixels(row + v * P, color_[v]);
            }
        } else if (insideBits != 0) {
            for (int v = 0; v < kVectors; ++v) {
                V::storePixels(row + v * P, V::blendPixels(V::loadPixels(row + v * P), color_[v], mask_[v]));
            }
        }
    }

private:
    static constexpr int P = V::kPixels;
    static constexpr int kVectors = kStripColumns / P;
    typename V::P columns_[kVectors];
    typename V::P color_[kVectors];
    typename V::P mask_[kVectors]; // all ones inside a piece
};

// Paints a strip row by row, a vector of pixels at a time, so that each row's cache line is written in
// a few stores. Between events every column keeps its colour, or the image where it has no piece.
template <class V> void paintByRow(const StripPaint& strip, const StripExtent& extent) {
    setRowEvents(strip, extent);
    StripLanes<V> lanes;
    uint32_t insideBits = 0;
    uint32_t* row = strip.pixels + extent.firstRow * strip.stride;
    for (int r = extent.firstRow; r <= extent.lastRow; ++r, row += strip.stride) {
        if (const uint32_t changed = strip.rowEvents[r]; changed != 0) {
            const uint32_t starts = changed & 0xffffu;
            lanes.end((changed >> 16) & ~starts);
            lanes.start(starts, strip.startColors + r * kStripColumns);
            insideBits = (insideBits & ~(changed >> 16)) | starts;
        }
        lanes.paint(row, insideBits);
    }
}

template <class V> void paintStrip(const StripPaint& strip) {
    if constexpr (V::kPixels == 1) {
        paintByColumn(strip);
    } else {
        if (!strip.fullWidth) {
            paintByColumn(strip);
            return;
        }
        const StripExtent extent = extentOf(strip);
        if (extent.lastRow < 0) {
            return;
        }
        // A row costs a few vector operations whatever it holds, a pixel by column one store: a strip
        // that covers less than a quarter of its rows is cheaper to paint by column.
        if (4 * extent.pixels < kStripColumns * (extent.lastRow - extent.firstRow + 1)) {
            paintByColumn(strip);
        } else {
            paintByRow<V>(strip, extent);
        }
    }
}

template <class V> constexpr ColumnKernels kernelsFor() {
    return ColumnKernels{&edgeHeights<V>, &columnRows<V>, &paintStrip<V>};
}

} // namespace

} // namespace xscale::display
