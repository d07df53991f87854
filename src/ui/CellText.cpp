/*
 * Keeps a cache of rendered characters and paints lines of text by copying their pixels. setFont()
 * must come first, since it fixes the line height and baseline that cells are rendered with;
 * width() and draw() then fill the cache as they meet new characters. draw() also records each
 * line's text and cell positions, and compares the next call's lines with that record to decide
 * what to copy.
 */
#include "ui/CellText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xscale::ui {

bool CellText::setFont(const QFont& font, qreal ratio, int leastLineHeight) {
    if (font == font_ && ratio == ratio_ && leastLineHeight == leastLineHeight_) {
        return false;
    }
    font_ = font;
    ratio_ = ratio;
    leastLineHeight_ = leastLineHeight;
    const QFontMetricsF metrics(font);
    // Logical pixels are rounded up before scaling: a font 17.2 high gives 18, which at ratio 1.5
    // is a line of 27 device pixels, with the spare 0.8 split evenly above and below the text.
    const qreal height = std::max(std::ceil(metrics.height()), qreal(leastLineHeight));
    lineHeight_ = static_cast<int>(std::lround(height * ratio));
    baseline_ = (height - metrics.height()) / 2 + metrics.ascent();
    // The indices point into cells_, so all three are emptied together. The drawn record goes too,
    // so after true the image under the lines must be made white before the next draw.
    cells_.clear();
    asciiCells_.fill(0);
    otherCells_.clear();
    drawn_.clear();
    return true;
}

const CellText::Cell& CellText::cell(QChar character) {
    const char16_t code = character.unicode();
    int& index = code < asciiCells_.size() ? asciiCells_[code] : otherCells_[code];
    if (index == 0) {
        const int advance =
            static_cast<int>(std::lround(QFontMetricsF(font_).horizontalAdvance(character) * ratio_));
        // A character without an advance still needs a valid image to paint on; its advance stays
        // 0, so nothing of it is copied.
        QImage pixels(std::max(advance, 1), lineHeight_, QImage::Format_RGB32);
        pixels.setDevicePixelRatio(ratio_);
        pixels.fill(Qt::white);
        QPainter painter(&pixels);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0.0, baseline_), QString(character));
        painter.end();
        cells_.push_back(Cell{pixels, advance});
        index = static_cast<int>(cells_.size());
    }
    // The reference lasts only until the next new character, which may move the vector's storage.
    return cells_[static_cast<std::size_t>(index - 1)];
}

int CellText::width(const QString& line) {
    int width = 0;
    for (const QChar character : line) {
        width += cell(character).advance;
    }
    return width;
}

void CellText::copy(const Pixels& image, const Cell& cell, int left, int top) const {
    // Only the right and bottom edges are cut, so left and top must not be negative. Past an edge
    // the count is zero or less and nothing is copied.
    const int columns = std::min(cell.advance, image.width - left);
    const int rows = std::min(lineHeight_, image.height - top);
    const auto* from = reinterpret_cast<const QRgb*>(cell.pixels.constBits());
    const qsizetype fromStride = cell.pixels.bytesPerLine() / 4;
    // A cell's row is a few dozen bytes: copied four pixels at a time in place, not by a call a row.
    for (int row = 0; row < rows && columns > 0; ++row) {
        QRgb* to = image.rows + (top + row) * image.stride + left;
        const QRgb* source = from + row * fromStride;
        int i = 0;
        for (; i + 4 <= columns; i += 4) {
            std::memcpy(to + i, source + i, 4 * sizeof(QRgb));
        }
        for (; i < columns; ++i) {
            to[i] = source[i];
        }
    }
}

int CellText::draw(QImage& target, QPoint origin, const QStringList& lines) {
    // One detach for the whole draw, not one a row.
    const Pixels image{reinterpret_cast<QRgb*>(target.bits()), target.bytesPerLine() / 4, target.width(),
                       target.height()};
    // The record never shrinks: with fewer lines than before, the further ones keep their record
    // and their pixels.
    drawn_.resize(std::max(drawn_.size(), static_cast<std::size_t>(lines.size())));
    std::vector<int> left;
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& text = lines[i];
        DrawnLine& drawn = drawn_[static_cast<std::size_t>(i)];
        const int top = origin.y() + static_cast<int>(i) * lineHeight_;
        left.resize(static_cast<std::size_t>(text.size()));
        int x = origin.x();
        for (qsizetype j = 0; j < text.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            left[at] = x;
            if (j < drawn.text.size() && drawn.text[j] == text[j]) {
                // The same character: as wide as before, and where it already is, it stays.
                const int advance =
                    (at + 1 < drawn.left.size() ? drawn.left[at + 1] : drawn.end) - drawn.left[at];
                // A wider or narrower character earlier in the line moves the ones after it, and
                // those are copied again although unchanged.
                if (drawn.left[at] != x) {
                    copy(image, cell(text[j]), x, top);
                }
                x += advance;
                continue;
            }
            const Cell& c = cell(text[j]);
            copy(image, c, x, top);
            x += c.advance;
        }
        // What is left of a longer line before.
        const int end = std::min(drawn.end, image.width);
        // If the line ended at 80 and now ends at 56, columns 56 to 79 are whitened. A line not
        // drawn before has end 0, so nothing is filled.
        for (int row = top; row < std::min(top + lineHeight_, image.height) && x < end; ++row) {
            std::fill_n(image.rows + row * image.stride + x, end - x, QRgb{0xffffffff});
        }
        drawn.text = text;
        // Replaced only now, since the loop above reads the old positions; the swap also hands
        // their storage to the next line.
        drawn.left.swap(left);
        drawn.end = x;
        widest = std::max(widest, x - origin.x());
    }
    return widest;
}

} // namespace xscale::ui
