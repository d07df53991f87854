#pragma once
// Drawing of waveforms into 32-bit pixels, without Qt, so that a tick can draw a million segments quickly.
//
// The line rule. The reference renderer and every path of the fast one each follow it on their own, so
// that the tests hold independent implementations against each other and the fast picture is exact:
//   A user point (x, y) goes to the device point
//     X = near((f(x) - left) * width / (right - left)),  Y = near((f(y) - top) * height / (bottom - top)),
//   in double, each operation in the order written and none fused, where width and height are the
//   image's, f clamps to +-FLT_MAX and rounds to float, near clamps to +-1e9 pixels, and both clamps take
//   NaN to their lower end. A segment, its ends ordered so that X0 <= X1, covers in every pixel column c
//   it reaches (c = floor(X0) .. floor(X1)) the rows floor(min(hA, hB)) .. floor(max(hA, hB)), where hA
//   and hB are its heights at the two ends of its part inside [c, c + 1]: an end point's own Y where the
//   part ends at that point, Y0 + (Y1 - Y0) * ((e - X0) / (X1 - X0)) at a column edge e that it crosses.
//   A channel of one sample has no segment: it lights the one pixel (floor(X), floor(Y)) of that sample,
//   as a segment from the sample to itself would, so that a block of one sample a channel still shows.
//   Rows and columns outside the image are dropped. A hidden channel draws nothing. Any coordinates and any
//   volts are safe; the fast renderer draws the same pixels for any coordinates and any volts but NaN.
//   A channel given rows of its own (ChannelRows) is drawn as it would be alone in an image of just those
//   rows, with their top and bottom for the coordinates' and the image's x: its height is the rows' count,
//   and what it lights outside them is dropped.

#include "display/PlotCoordinates.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace xscale::display {

// 32-bit pixels laid out like QImage::Format_RGB32 (0xffRRGGBB), rows top to bottom; stride in pixels.
struct PixelView {
    uint32_t* pixels;
    int width;
    int height;
    std::ptrdiff_t stride;
};

// Bit c set: channel c is not drawn; channels from 32 on are always drawn.
using HiddenChannels = uint32_t;

inline bool channelHidden(HiddenChannels hidden, int channel) {
    return channel >= 0 && channel < 32 && ((hidden >> channel) & 1u) != 0;
}

// One block: volts[k * channelCount + c] is sample k of channel c, k = 0 .. samplesPerChannel - 1.
struct ChannelBlock {
    const double* volts;
    int channelCount;
    int samplesPerChannel;
};

// Where a channel is drawn when it has rows of its own: rows first .. first + count - 1 of the image, with
// `top` volts at their top edge and `bottom` at their bottom edge. Rows that do not lie within the image
// draw nothing.
struct ChannelRows {
    int first = 0;
    int count = 0;
    double top = 0.0;
    double bottom = 0.0;

    friend bool operator==(const ChannelRows&, const ChannelRows&) = default;
};

// Draws one segment between two user points, in any direction, by the line rule above.
void drawSegment(PixelView view, const PlotCoordinates& coordinates, double x0, double y0, double x1,
                 double y1, uint32_t color);

// The reference picture: for each channel from 0 upwards that is not hidden, every segment from
// (k, v[k]) to (k + 1, v[k + 1]), one after another, or a channel's one sample as its pixel. Slow; the
// fast renderer is held against it.
void renderEverySegment(PixelView view, const PlotCoordinates& coordinates, const ChannelBlock& block,
                        const uint32_t* colors, HiddenChannels hidden = 0);

// The fast renderer's own x mapping, shared with what reads the picture's columns (ColumnReadout.h) so
// that it finds the samples the picture draws there: a user x in device pixels across an image `width`
// pixels wide, by the line rule.
double deviceX(const PlotCoordinates& coordinates, int width, double userX);
// The first sample k in [0, count] whose device x, by that mapping, is >= edge (count if none).
int firstSampleAtOrAfter(const PlotCoordinates& coordinates, int width, int count, double edge);
// Its own height mapping, for what marks the picture's rows: volts as a device y within `rows`, counted
// from their first row, by the line rule.
double deviceY(const ChannelRows& rows, double volts);

// The ways the fast renderer can run, slowest first; each draws the same pixels. Plain C++ runs
// everywhere, SSE2 in every x86 build, AVX2 in x86 builds on a processor that has it.
enum class RendererPath { Plain, Sse2, Avx2 };
inline constexpr RendererPath kRendererPaths[] = {RendererPath::Plain, RendererPath::Sse2,
                                                  RendererPath::Avx2};

// "plain", "SSE2", "AVX2".
std::string_view rendererPathName(RendererPath path);
// The path of that name (as rendererPathName gives it), whether or not it runs here.
std::optional<RendererPath> rendererPathNamed(std::string_view name);
// Whether this build has the path and this processor runs it.
bool rendererPathRuns(RendererPath path);
// The fastest path that runs here, found once.
RendererPath fastestRendererPath();

// Draws the same pixels as renderEverySegment, fast: per channel and column it fills the one span that the
// channel's segments cover there. Neither renderer clears the image. Draws nothing unless left < right.
// With `rows` (one a channel), each channel is drawn in its own rows and volts, as the line rule says: the
// same pixels as renderEverySegment drawing that channel alone into those rows. Keeps its scratch, so it
// allocates only for a larger image or channel count than before.
class WaveformRenderer {
public:
    // A path that does not run here is replaced by the fastest that does.
    explicit WaveformRenderer(RendererPath path = fastestRendererPath());
    ~WaveformRenderer();
    WaveformRenderer(WaveformRenderer&&) noexcept;
    WaveformRenderer& operator=(WaveformRenderer&&) noexcept;

    RendererPath path() const { return path_; }

    void render(PixelView view, const PlotCoordinates& coordinates, const ChannelBlock& block,
                const uint32_t* colors, HiddenChannels hidden = 0, const ChannelRows* rows = nullptr);

private:
    struct Scratch; // in WaveformRenderer.cpp, with the kernels' types it holds

    RendererPath path_;
    std::unique_ptr<Scratch> scratch_;
};

} // namespace xscale::display
