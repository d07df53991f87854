#pragma once
// Lines of dark text on white drawn into an image a character at a time: each character is rendered once
// into a cell as wide as its advance and copied from then on, and only the cells that changed since the
// last lines are copied again. Laying out a line of text costs Qt several microseconds; the readout's
// seventeen lines change their digits at every block, so this makes a refresh cost the digits that
// changed. Characters sit side by side at their advances, without kerning, which for the readout's
// digits, signs and labels is the laid-out text to a pixel or so.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace xscale::ui {

class CellText {
public:
    // The font and the pixel ratio to render the cells in, and the least height of a line in logical
    // pixels; a change renders the cells anew and returns true.
    bool setFont(const QFont& font, qreal ratio, int leastLineHeight);
    // Device pixels.
    int lineHeight() const { return lineHeight_; }
    int width(const QString& line);

    // Draws line i at device (origin.x(), origin.y() + i * lineHeight()) of `image`, whose pixels under
    // the lines hold what the last call drew there (white before the first call after forget()). Cut at
    // the image's edge; returns the widest line's width.
    int draw(QImage& image, QPoint origin, const QStringList& lines);
    // The image under the lines is white again: the next draw copies every cell.
    void forget() { drawn_.clear(); }

private:
    struct Cell {
        QImage pixels;
        int advance;
    };
    struct DrawnLine {
        QString text;
        std::vector<int> left; // each character's cell
        int end = 0;
    };
    struct Pixels {
        QRgb* rows;
        qsizetype stride; // in pixels
        int width;
        int height;
    };
    const Cell& cell(QChar character);
    void copy(const Pixels& image, const Cell& cell, int left, int top) const;

    QFont font_;
    qreal ratio_ = 0.0;
    int leastLineHeight_ = 0;
    int lineHeight_ = 0;
    qreal baseline_ = 0.0; // logical pixels from a line's top
    std::vector<Cell> cells_;
    std::array<int, 128> asciiCells_{}; // index + 1 into cells_, 0 for none yet
    QHash<char16_t, int> otherCells_;
    std::vector<DrawnLine> drawn_;
};

} // namespace xscale::ui
