#pragma once
// The cursor's readout over the plot: the time and each channel's volts in one device column of the
// picture, as lines of text that the panel shows and assistive technology reads, and the painting of the
// cursor and the panel over the picture (never into it).

#include "acquisition/Block.h"
#include "display/PlotCoordinates.h"
#include "display/WaveformRenderer.h"
#include "ui/CellText.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <array>

class QPainter;

namespace xscale::ui {

class PlotReadout {
public:
    // Not a channel colour, and not the plot's background.
    static constexpr acquisition::Colour kCursor = 0xffff8c00;

    // Reads `column` of the block as it was drawn across `width` device columns; a hidden channel's line
    // says that it is hidden.
    void read(const display::PlotCoordinates& coordinates, int width, const display::ChannelBlock& block,
              const acquisition::Colour* colours, int column, display::HiddenChannels hidden,
              double timeOrigin = 0.0);

    // The time first, then a line a channel.
    const QStringList& lines() const { return lines_; }

    // Paints the cursor's column of `picture` with its background, the grid's lines and the lanes'
    // separators in the cursor's colour, so that the lines crossing it stay as they are and only they.
    void paintCursor(QPainter& painter, const QImage& picture);
    // Lays the panel out in `font` at `ratio` device pixels a pixel, in a plot of `plot` beside the
    // cursor's logical column `cursorX` and never over `pointer` (logical pixels), at the pointer's height
    // and below the plot's top `reserved` rows where it fits. Returns where it goes.
    QRect layOutPanel(const QFont& font, qreal ratio, QSize plot, int cursorX, QPoint pointer, int reserved);
    // Paints the panel where it was last laid out.
    void paintPanel(QPainter& painter) const;

private:
    std::size_t channelLines() const;
    // Draws the lines that changed into the panel as it stands; false, with the panel left as it may
    // be, when its layout does not hold them.
    bool redrawInPlace(QPoint lines, int padding, int height);
    // The panel, `height` device pixels high and as wide as its lines need: frame, swatches and lines.
    void drawAnew(qreal ratio, QPoint lines, int padding, int height);
    void paintSwatches(QPainter& layout, qreal ratio, int padding) const;
    QRect placeBesideCursor(QSize plot, int cursorX, QPoint pointer, int reserved);

    int column_ = 0;
    QStringList lines_;
    std::array<acquisition::Colour, acquisition::kMaxChannels> colours_{};
    QImage cursor_; // one column of the picture
    // The panel as last painted, kept so that the next paint redraws only what changed in it.
    QImage panel_;
    std::array<acquisition::Colour, acquisition::kMaxChannels> panelColours_{};
    CellText text_;
    QRect panelAt_;
};

} // namespace xscale::ui
