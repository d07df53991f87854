#pragma once
// The sixteen standard PC colours of the plot's lines: channel c is drawn in colour number c, and its
// channel box shows the same colour as its key.

#include "acquisition/Block.h"

#include <array>

namespace xscale::display {

inline constexpr std::array<acquisition::Colour, 16> kStandardColours = {
    0xff000000, 0xff000080, 0xff008000, 0xff008080, 0xff800000, 0xff800080, 0xff808000, 0xffc0c0c0,
    0xff808080, 0xff0000ff, 0xff00ff00, 0xff00ffff, 0xffff0000, 0xffff00ff, 0xffffff00, 0xffffffff,
};

// Their names, as a channel box tells assistive technology (UTF-8).
inline constexpr std::array<const char*, 16> kStandardColourNames = {
    "黑色", "蓝色",   "绿色",   "青色",   "红色",   "品红色",   "黄色",   "白色",
    "灰色", "亮蓝色", "亮绿色", "亮青色", "亮红色", "亮品红色", "亮黄色", "亮白色",
};

// The plot's background, chosen so that all sixteen colours stand out, from black to bright white.
inline constexpr acquisition::Colour kPlotBackground = 0xff0090f8;
// The grid's lines and the rows between two lanes: shades of the background that no channel and not the
// cursor takes (nor may a marker), so that neither is read as a line.
inline constexpr acquisition::Colour kPlotGrid = 0xff40acff;
inline constexpr acquisition::Colour kLaneSeparator = 0xff0060b0;

// Whether a pixel of the picture is its background, the grid's or a separator's: no channel's line.
inline constexpr bool isPlotBackground(acquisition::Colour pixel) {
    return pixel == kPlotBackground || pixel == kPlotGrid || pixel == kLaneSeparator;
}

} // namespace xscale::display
