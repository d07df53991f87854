#include "display/WaveformRenderer.h"

#include "display/WaveformKernels.h"
#include "processor/Processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace xscale::display {

// Rows first .. last of a column.
struct RowRun {
    int first;
    int last;
};

namespace {

// The line rule's mapping from user to device x, for the fast renderer. Monotone, so the extremes of a
// set of values map to the extremes of the mapped set. Heights go through the kernels' own mapping, which
// takes several channels at once.
class DeviceMapping {
public:
    DeviceMapping(const PlotCoordinates& coordinates, const PixelView& view)
        : left_(coordinates.left), right_(coordinates.right), width_(view.width) {}

    double x(double userX) const {
        const double asFloat = ScalarLanes::roundToFloat(clampTo(userX, kFloatLimit));
        return clampTo((asFloat - left_) * width_ / (right_ - left_), kFar);
    }

    // The user x at which device x equals edge, for guessing only.
    double userXNear(double edge) const { return left_ + edge * (right_ - left_) / width_; }

private:
    double left_, right_, width_;
};

// The pieces one column shows, disjoint: each channel's span from the highest channel down, a lower one
// only in rows that no higher one has taken, so that every pixel is painted once. The taken rows are
// kept as a few sorted runs, at most one a channel, so a channel costs about the same however many
// others there are. Returns the number of pieces, at most channels * (channels + 1) / 2 (the k-th
// channel from the top meets at most k - 1 runs, so it adds at most k).
int visiblePieces(const int* firstRow, const int* lastRow, int channels, const uint32_t* colors,
                  ColumnPiece* pieces, RowRun* taken) {
    int count = 0;
    int runs = 0;
    for (int channel = channels - 1; channel >= 0; --channel) {
        const int first = firstRow[channel];
        const int last = lastRow[channel];
        if (first > last) {
            continue;
        }
        // Runs that end above this span and do not touch it stay; the ones that meet it merge with it.
        int i = 0;
        while (i < runs && taken[i].last + 1 < first) {
            ++i;
        }
        const int mergeAt = i;
        RowRun merged{first, last};
        int row = first;
        for (; i < runs && taken[i].first <= last + 1; ++i) {
            if (taken[i].first > row) {
                pieces[count++] = ColumnPiece{row, taken[i].first - 1, colors[channel]};
            }
            row = std::max(row, taken[i].last + 1);
            merged.first = std::min(merged.first, taken[i].first);
            merged.last = std::max(merged.last, taken[i].last);
        }
        if (row <= last) {
            pieces[count++] = ColumnPiece{row, last, colors[channel]};
        }
        const int met = i - mergeAt;
        if (met != 1) { // meeting just one run, the span takes its place
            std::memmove(taken + mergeAt + 1, taken + i, sizeof(*taken) * static_cast<std::size_t>(runs - i));
        }
        taken[mergeAt] = merged;
        runs += 1 - met;
    }
    return count;
}

// The pieces of channels whose rows lie apart, as lanes' do: each channel's span as it is.
int separatePieces(const int* firstRow, const int* lastRow, int channels, const uint32_t* colors,
                   ColumnPiece* pieces) {
    int count = 0;
    for (int channel = 0; channel < channels; ++channel) {
        if (firstRow[channel] <= lastRow[channel]) {
            pieces[count++] = ColumnPiece{firstRow[channel], lastRow[channel], colors[channel]};
        }
    }
    return count;
}

// Empties the spans of the hidden channels among the first 32.
void hideSpans(int* firstRow, int* lastRow, int channels, HiddenChannels hidden) {
    for (int channel = 0; channel < channels; ++channel) {
        if (channelHidden(hidden, channel)) {
            firstRow[channel] = 0;
            lastRow[channel] = -1;
        }
    }
}

bool isDrawable(const PixelView& view) {
    return view.pixels != nullptr && view.width > 0 && view.height > 0;
}

const ColumnKernels& kernelsOf(RendererPath path) {
    static constexpr ColumnKernels kPlain = kernelsFor<ScalarLanes>();
#if XSCALE_SSE2
    static constexpr ColumnKernels kSse2 = kernelsFor<Sse2Lanes>();
#endif
    switch (path) {
#if XSCALE_AVX2
    case RendererPath::Avx2:
        return kAvx2Kernels;
#endif
#if XSCALE_SSE2
    case RendererPath::Sse2:
        return kSse2;
#endif
    default:
        return kPlain;
    }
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

// For every column edge e in [0, width], the first sample whose device x is >= e.
void findFirstSamplesAtEdges(const DeviceMapping& mapping, int width, int count, int* firstAt) {
    for (int edge = 0, first = 0; edge <= width; ++edge) {
        first = firstSampleAtOrAfter(mapping, edge, first, count, mapping.userXNear(edge));
        firstAt[edge] = first;
    }
}

// The columns [first, end) that the polyline reaches; a lone sample, its own column only.
struct ColumnRange {
    int first;
    int end;
};

ColumnRange columnsReached(const int* firstAt, int width, int count) {
    ColumnRange reached{0, 0};
    while (reached.first < width && firstAt[reached.first + 1] == 0) {
        ++reached.first;
    }
    reached.end = reached.first;
    while (reached.end < width && firstAt[reached.end] < count) {
        ++reached.end;
    }
    return reached;
}

// Finds each channel's rows in one column after another, handing the heights where segments cross the
// edge between two columns on from the one to the next.
class ColumnSpans {
public:
    // The crossings: one height a channel each, their roles swapped from column to column; minima and
    // maxima: the kernels' own.
    ColumnSpans(const DeviceMapping& mapping, const ColumnKernels& kernels, const SpanSetup& setup,
                const ChannelBlock& block, const int* firstAt, double* crossingAtLeft,
                double* crossingAtRight, double* minima, double* maxima, int firstColumn)
        : mapping_(mapping), kernels_(kernels), setup_(setup), block_(block), firstAt_(firstAt),
          atLeft_(crossingAtLeft), atRight_(crossingAtRight), minima_(minima), maxima_(maxima),
          crossesLeft_(crossEdge(firstColumn, atLeft_)) {}

    // The column after the one before, from firstColumn on, within the columns the polyline reaches.
    void findRows(int column, int* firstRows, int* lastRows) {
        const int rightEdge = column + 1;
        const bool crossesRight = crossEdge(rightEdge, atRight_);
        // The samples inside [column, column + 1], including one that lies exactly on the right edge.
        const int first = firstAt_[column];
        int end = firstAt_[rightEdge];
        if (end < block_.samplesPerChannel && mapping_.x(end) == rightEdge) {
            ++end;
        }
        // Every column of the polyline has samples or crossings, so its spans are finite.
        kernels_.columnRows(setup_, sampleAt(first), std::max(0, end - first),
                            crossesLeft_ ? atLeft_ : nullptr, crossesRight ? atRight_ : nullptr, minima_,
                            maxima_, firstRows, lastRows);
        std::swap(atLeft_, atRight_);
        crossesLeft_ = crossesRight;
    }

private:
    const double* sampleAt(int k) const {
        return block_.volts + static_cast<std::ptrdiff_t>(k) * block_.channelCount;
    }

    // Whether a segment passes through the edge strictly between two samples; if so, where, per channel.
    bool crossEdge(int edge, double* heights) const {
        const int after = firstAt_[edge];
        if (after == 0 || after == block_.samplesPerChannel) {
            return false;
        }
        const double xBefore = mapping_.x(after - 1);
        const double xAfter = mapping_.x(after);
        if (xAfter == edge) {
            return false;
        }
        kernels_.edgeHeights(setup_, sampleAt(after - 1), sampleAt(after), xBefore, xAfter, edge, heights);
        return true;
    }

    const DeviceMapping& mapping_;
    const ColumnKernels& kernels_;
    const SpanSetup setup_;
    const ChannelBlock& block_;
    const int* firstAt_;
    double* atLeft_;
    double* atRight_;
    double* minima_;
    double* maxima_;
    bool crossesLeft_;
};

} // namespace

double deviceX(const PlotCoordinates& coordinates, int width, double userX) {
    return DeviceMapping(coordinates, PixelView{nullptr, width, 0, 0}).x(userX);
}

double deviceY(const ChannelRows& rows, double volts) {
    const double height = rows.count;
    const double span = rows.bottom - rows.top;
    const double lastRow = rows.count - 1.0;
    const int first = 0;
    return HeightMapping<ScalarLanes>(SpanSetup{1, &rows.top, &height, &span, &lastRow, &first}, 0).y(volts);
}

int firstSampleAtOrAfter(const PlotCoordinates& coordinates, int width, int count, double edge) {
    const DeviceMapping mapping(coordinates, PixelView{nullptr, width, 0, 0});
    return firstSampleAtOrAfter(mapping, edge, 0, count, mapping.userXNear(edge));
}

std::string_view rendererPathName(RendererPath path) {
    switch (path) {
    case RendererPath::Sse2:
        return "SSE2";
    case RendererPath::Avx2:
        return "AVX2";
    default:
        return "plain";
    }
}

std::optional<RendererPath> rendererPathNamed(std::string_view name) {
    for (const RendererPath path : kRendererPaths) {
        if (rendererPathName(path) == name) {
            return path;
        }
    }
    return std::nullopt;
}

bool rendererPathRuns(RendererPath path) {
    switch (path) {
    case RendererPath::Plain:
        return true;
    case RendererPath::Sse2:
        return XSCALE_SSE2 != 0;
    case RendererPath::Avx2: {
        static const bool runs = XSCALE_AVX2 != 0 && processor::hasAvx2();
        return runs;
    }
    }
    return false;
}

RendererPath fastestRendererPath() {
    static const RendererPath fastest = [] {
        RendererPath best = RendererPath::Plain;
        for (const RendererPath path : kRendererPaths) {
            if (rendererPathRuns(path)) {
                best = path;
            }
        }
        return best;
    }();
    return fastest;
}

// What render() works in. Kept from one call to the next and only ever grown, so that the renderer
// allocates only for a larger image or more channels than before.
struct WaveformRenderer::Scratch {
    std::vector<int> firstSampleAtEdge;  // per column edge e: the first sample whose device x >= e
    std::vector<double> minima;          // per channel: the least of a column's samples
    std::vector<double> maxima;          // and the greatest
    std::vector<double> crossingAtLeft;  // per channel: a segment's height where it crosses a column's left
    std::vector<double> crossingAtRight; // and its right edge
    std::vector<int> firstRows;          // per column of a strip and channel: the first row of the span
    std::vector<int> lastRows;           // and the last
    std::vector<ColumnPiece> pieces;     // per column of a strip, piecesPerColumn: what each channel shows
    int piecesPerColumn = 0;             // disjoint, so never more than the image's rows
    int pieceCounts[kStripColumns] = {}; // per column of a strip: how many of its pieces there are
    std::vector<RowRun> takenRows;       // per channel: the rows taken in the column being painted
    std::vector<uint32_t> rowEvents;     // per row of the image and one more: for paintStrip alone
    std::vector<uint32_t> startColors;   // per row and column of a strip: for paintStrip alone
    std::vector<double> channelTops;     // per channel: the volts at the top of its rows
    std::vector<double> channelHeights;  // their count
    std::vector<double> channelSpans;    // the volts at their bottom less those at their top
    std::vector<double> channelLastRows; // the last of them, from their first
    std::vector<int> channelFirstRows;   // and their first row of the image
    std::vector<RowRun> ownRows;         // per channel: its rows, while finding whether any two meet
    bool rowsApart = false;              // no two channels' rows meet: no span can cover another's

    void fit(int width, int height, int channels) {
        const auto atLeast = [](auto& scratch, int size) {
            if (scratch.size() < static_cast<std::size_t>(size)) {
                scratch.resize(static_cast<std::size_t>(size));
            }
        };
        atLeast(firstSampleAtEdge, width + 1);
        for (std::vector<double>* perChannel :
             {&minima, &maxima, &crossingAtLeft, &crossingAtRight, &channelTops, &channelHeights,
              &channelSpans, &channelLastRows}) {
            atLeast(*perChannel, channels);
        }
        atLeast(channelFirstRows, channels);
        atLeast(ownRows, channels);
        atLeast(firstRows, kStripColumns * channels);
        atLeast(lastRows, kStripColumns * channels);
        piecesPerColumn = std::min(height, channels * (channels + 1) / 2);
        atLeast(pieces, kStripColumns * piecesPerColumn);
        atLeast(takenRows, channels);
        atLeast(rowEvents, height + 1);
        atLeast(startColors, height * kStripColumns);
    }

    // Each channel's heights within the whole image, or within rows of its own; rows beyond the image
    // have none, and draw nothing.
    SpanSetup spanSetup(const PixelView& view, const PlotCoordinates& coordinates, int channels,
                        const ChannelRows* rows) {
        for (int c = 0; c < channels; ++c) {
            ChannelRows placed{0, view.height, coordinates.top, coordinates.bottom};
            if (rows != nullptr) {
                placed = rows[c];
                if (placed.first < 0 || placed.count < 0 || placed.first > view.height - placed.count) {
                    placed = ChannelRows{0, 0, 0.0, 1.0};
                }
            }
            channelTops[c] = placed.top;
            channelHeights[c] = placed.count;
            channelSpans[c] = placed.bottom - placed.top;
            channelLastRows[c] = placed.count - 1.0;
            channelFirstRows[c] = placed.first;
            ownRows[c] = RowRun{placed.first, placed.first + placed.count - 1};
        }
        rowsApart = false;
        if (rows != nullptr) {
            std::sort(ownRows.begin(), ownRows.begin() + channels,
                      [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
            rowsApart = true;
            int reached = -1; // the last row of those before
            for (int c = 0; c < channels; ++c) {
                if (ownRows[c].first <= ownRows[c].last) {
                    rowsApart = rowsApart && ownRows[c].first > reached;
                    reached = std::max(reached, ownRows[c].last);
                }
            }
        }
        return SpanSetup{channels,
                         channelTops.data(),
                         channelHeights.data(),
                         channelSpans.data(),
                         channelLastRows.data(),
                         channelFirstRows.data()};
    }

    int* firstRowsOf(int j, int channels) {
        return firstRows.data() + static_cast<std::ptrdiff_t>(j) * channels;
    }
    int* lastRowsOf(int j, int channels) {
        return lastRows.data() + static_cast<std::ptrdiff_t>(j) * channels;
    }

    // The pieces of the strip's first `columns` columns, from the rows found for them; a hidden
    // channel's span is emptied first, so that it leaves its rows to the channels below it.
    void findPieces(int columns, int channels, const uint32_t* colors, HiddenChannels hidden) {
        for (int j = 0; j < columns; ++j) {
            if (hidden != 0) {
                hideSpans(firstRowsOf(j, channels), lastRowsOf(j, channels), channels, hidden);
            }
            ColumnPiece* column = pieces.data() + static_cast<std::ptrdiff_t>(j) * piecesPerColumn;
            pieceCounts[j] = rowsApart ? separatePieces(firstRowsOf(j, channels), lastRowsOf(j, channels),
                                                        channels, colors, column)
                                       : visiblePieces(firstRowsOf(j, channels), lastRowsOf(j, channels),
                                                       channels, colors, column, takenRows.data());
        }
    }
};

WaveformRenderer::WaveformRenderer(RendererPath path)
    : path_(rendererPathRuns(path) ? path : fastestRendererPath()) {}

WaveformRenderer::~WaveformRenderer() = default;
WaveformRenderer::WaveformRenderer(WaveformRenderer&&) noexcept = default;
WaveformRenderer& WaveformRenderer::operator=(WaveformRenderer&&) noexcept = default;

void WaveformRenderer::render(PixelView view, const PlotCoordinates& coordinates, const ChannelBlock& block,
                              const uint32_t* colors, HiddenChannels hidden, const ChannelRows* rows) {
    const int channels = block.channelCount;
    if (!isDrawable(view) || channels <= 0 || block.samplesPerChannel < 1 ||
        !(coordinates.left < coordinates.right)) {
        return;
    }
    if (!scratch_) {
        scratch_ = std::make_unique<Scratch>();
    }
    Scratch& scratch = *scratch_;
    scratch.fit(view.width, view.height, channels);
    const DeviceMapping mapping(coordinates, view);
    int* const firstAt = scratch.firstSampleAtEdge.data();
    findFirstSamplesAtEdges(mapping, view.width, block.samplesPerChannel, firstAt);
    const ColumnRange reached = columnsReached(firstAt, view.width, block.samplesPerChannel);
    if (reached.first == reached.end) {
        return;
    }
    const ColumnKernels& kernels = kernelsOf(path_);
    const SpanSetup setup = scratch.spanSetup(view, coordinates, channels, rows);
    ColumnSpans spans(mapping, kernels, setup, block, firstAt, scratch.crossingAtLeft.data(),
                      scratch.crossingAtRight.data(), scratch.minima.data(), scratch.maxima.data(),
                      reached.first);
    // Spans are found for a strip of columns as wide as a cache line of pixels, then painted, so that the
    // pixels' cache lines are not pushed out by the samples between one column and the next.
    for (int stripStart = reached.first; stripStart < reached.end; stripStart += kStripColumns) {
        const int stripEnd = std::min(reached.end, stripStart + kStripColumns);
        for (int column = stripStart; column < stripEnd; ++column) {
            spans.findRows(column, scratch.firstRowsOf(column - stripStart, channels),
                           scratch.lastRowsOf(column - stripStart, channels));
        }
        scratch.findPieces(stripEnd - stripStart, channels, colors, hidden);
        kernels.paintStrip(StripPaint{view.pixels + stripStart, view.stride, stripEnd - stripStart,
                                      stripStart + kStripColumns <= view.width, scratch.pieces.data(),
                                      scratch.pieceCounts, scratch.piecesPerColumn, scratch.rowEvents.data(),
                                      scratch.startColors.data()});
    }
}

} // namespace xscale::display
