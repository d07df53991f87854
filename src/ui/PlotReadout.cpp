/*
 * Describes one device column of the plot in text and paints the cursor and a panel with that text
 * over the picture. read comes first: it stores the column, the lines and the channel colours that
 * the painting steps use. layOutPanel then brings the cached panel image up to date and stores its
 * place, and paintPanel only copies it there. paintCursor depends on the stored column alone.
 * Device and logical pixels are both in use, so each length has to be converted before it meets
 * one of the other kind.
 */
#include "ui/PlotReadout.h"

#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "display/ColumnReadout.h"
#include "ui/PlotSurface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

// Logical pixels: the panel's padding, its distance from the pointer, and the swatches, as large as the
// channel boxes' colour keys.
constexpr int kPadding = 4;
constexpr int kGap = 16;
constexpr int kSwatchFrame = 13;
// Leaves a border of 2 on each side of the fill: (13 - 9) / 2.
constexpr int kSwatchFill = 9;
constexpr int kSwatchSpace = 4;

int devicePixels(int logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

// Whole logical pixels, so that the panel's image maps onto device pixels one to one.
int wholeLogical(int devicePixels, qreal ratio) {
    // Rounds up so that nothing is cut off: 101 device pixels at ratio 1.5 become 68 logical ones,
    // which devicePixels turns back into 102.
    return static_cast<int>(std::ceil(devicePixels / ratio));
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A value at the converter's full scale or past it says so: the readout shows it as it came.
QString volts(double value) {
    static const QString kFullScale = text("（满量程）");
    static const QString kBeyond = text("（超出范围）");
    const std::string shown = display::formatVolts(value);
    QString line = QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
    // The range is judged from the value itself, not from its formatted digits.
    switch (acquisition::rangeOfVolts(value)) {
    case acquisition::SampleRange::Within:
        break;
    case acquisition::SampleRange::FullScale:
        line += kFullScale;
        break;
    case acquisition::SampleRange::Beyond:
        line += kBeyond;
        break;
    }
    return line;
}

// Made once: a tick refreshes every line.
const QString& channelName(int channel) {
    static const auto names = [] {
        std::array<QString, acquisition::kMaxChannels> made;
        for (std::size_t c = 0; c < made.size(); ++c) {
            made[c] = text("通道 %1：").arg(c);
        }
        return made;
    }();
    // The index is not checked here; the loop in read keeps it below kMaxChannels.
    return names[static_cast<std::size_t>(channel)];
}

QString timeLine(const display::ColumnReading& reading) {
    const QString seconds = QString::fromStdString(display::formatSeconds(reading.seconds, reading.decimals));
    const display::SampleSpan samples = reading.samples;
    switch (reading.holds) {
    case display::ColumnHolds::OneSample:
        return text("时间 %1 s，采样 %2").arg(seconds).arg(samples.first);
    case display::ColumnHolds::Samples:
        // samples.end is one past the last sample: a span from 10 to 14 reads "10 … 13".
        return text("时间 %1 s，采样 %2 … %3").arg(seconds).arg(samples.first).arg(samples.end - 1);
    case display::ColumnHolds::BetweenSamples:
        return text("时间 %1 s，采样 %2 与 %3 之间").arg(seconds).arg(samples.first).arg(samples.end - 1);
    case display::ColumnHolds::NoLine:
        break;
    }
    return text("时间 %1 s，无采样").arg(seconds);
}

QString channelLine(const display::ColumnReading& reading, int channel, bool hidden) {
    static const QString kBetween = text(" … ");
    static const QString kHidden = text("已隐藏");
    const QString& name = channelName(channel);
    // Tested before the column's contents, so a hidden channel says so even where no line is
    // drawn.
    if (hidden) {
        return name + kHidden;
    }
    if (reading.holds == display::ColumnHolds::NoLine) {
        return name + QChar(0x2014);
    }
    const auto c = static_cast<std::size_t>(channel);
    const QString lowest = volts(reading.lowest[c]);
    const QString highest = volts(reading.highest[c]);
    // The texts are compared, not the numbers, so two values that format alike appear once. The
    // range suffix is part of the text: equal digits still give both ends when only one is at full
    // scale.
    return lowest == highest ? name + lowest : name + lowest + kBetween + highest;
}

} // namespace

void PlotReadout::read(const display::PlotCoordinates& coordinates, int width,
                       const display::ChannelBlock& block, const acquisition::Colour* colours, int column,
                       display::HiddenChannels hidden, double timeOrigin) {
    const display::ColumnReading reading = display::readColumn(coordinates, width, block, column, timeOrigin);
    // Bounds every per-channel array used below; `colours` must hold at least this many entries.
    // Entries of colours_ past this count keep older values, which is why users of that array stop
    // at channelLines.
    const int channels = std::min(block.channelCount, acquisition::kMaxChannels);
    column_ = column;
    lines_.clear();
    lines_.append(timeLine(reading));
    for (int c = 0; c < channels; ++c) {
        lines_.append(channelLine(reading, c, display::channelHidden(hidden, c)));
        colours_[static_cast<std::size_t>(c)] = colours[c];
    }
}

void PlotReadout::paintCursor(QPainter& painter, const QImage& picture) {
    if (column_ < 0 || column_ >= picture.width()) {
        return;
    }
    // The strip is kept between paints and made anew only when the picture's height changes.
    if (cursor_.height() != picture.height()) {
        cursor_ = QImage(1, picture.height(), QImage::Format_RGB32);
    }
    // Reads the picture as 32-bit pixels, so its format must be one of those. A row may be longer
    // than the width, so the steps between rows come from bytesPerLine.
    const auto* from = reinterpret_cast<const QRgb*>(picture.constBits()) + column_;
    const qsizetype stride = picture.bytesPerLine() / 4;
    auto* to = reinterpret_cast<QRgb*>(cursor_.bits());
    const qsizetype step = cursor_.bytesPerLine() / 4;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb pixel = from[y * stride];
        to[y * step] = display::isPlotBackground(pixel) ? kCursor : pixel;
    }
    cursor_.setDevicePixelRatio(picture.devicePixelRatio());
    // The painter takes logical positions: column 3 at ratio 2 goes to 1.5, which is device column
    // 3 again.
    painter.drawImage(QPointF(column_ / picture.devicePixelRatio(), 0.0), cursor_);
}

QRect PlotReadout::layOutPanel(const QFont& font, qreal ratio, QSize plot, int cursorX, QPoint pointer,
                               int reserved) {
    const bool newCells = text_.setFont(font, ratio, kSwatchFrame + 2);
    const int padding = devicePixels(kPadding, ratio);
    const QPoint lines(devicePixels(kPadding + kSwatchFrame + kSwatchSpace, ratio), padding); // their start
    // Rounded up through whole logical pixels: padding 6 and two lines of 25 at ratio 1.5 need 62
    // device pixels, which become 42 logical and then 63.
    const int height = devicePixels(
        wholeLogical(2 * padding + static_cast<int>(lines_.size()) * text_.lineHeight(), ratio), ratio);
    // New cells skip the attempt to draw in place, since the characters already in the panel were
    // made with the old ones.
    if (newCells || !redrawInPlace(lines, padding, height)) {
        drawAnew(ratio, lines, padding, height);
    }
    return placeBesideCursor(plot, cursorX, pointer, reserved);
}

std::size_t PlotReadout::channelLines() const {
    // The first line is the time. read must have run before, because with no lines the -1 would
    // wrap to a huge count.
    return static_cast<std::size_t>(lines_.size() - 1);
}

// Only the characters that changed are drawn, while the panel's layout holds; it keeps its width while
// the values in it need no more, and is laid out anew when it must grow or change.
bool PlotReadout::redrawInPlace(QPoint lines, int padding, int height) {
    // The order matters: draw changes the panel, so height and swatch colours, which it does not
    // renew, are compared first. If the text then proves too wide, drawAnew replaces the partly
    // changed image.
    return panel_.height() == height &&
           std::equal(colours_.begin(), colours_.begin() + channelLines(), panelColours_.begin()) &&
           lines.x() + text_.draw(panel_, lines, lines_) + padding <= panel_.width();
}

void PlotReadout::drawAnew(qreal ratio, QPoint lines, int padding, int height) {
    int textWidth = 0;
    for (const QString& line : lines_) {
        textWidth = std::max(textWidth, text_.width(line));
    }
    const QSize size(devicePixels(wholeLogical(lines.x() + textWidth + padding, ratio), ratio), height);
    panel_ = QImage(size, QImage::Format_RGB32);
    panel_.setDevicePixelRatio(ratio);
    panel_.fill(QColor(0x40, 0x40, 0x40));
    QPainter layout(&panel_);
    // Inset by one logical pixel, which leaves the grey fill visible as the frame.
    layout.fillRect(QRect(QPoint(1, 1), panel_.deviceIndependentSize().toSize() - QSize(2, 2)), Qt::white);
    paintSwatches(layout, ratio, padding);
    // Ends painting on the image before text_ draws into it.
    layout.end();
    std::copy(colours_.begin(), colours_.end(), panelColours_.begin());
    // The panel is blank again, so text_ must drop what it drew before; otherwise unchanged
    // characters would be left out.
    text_.forget();
    text_.draw(panel_, lines, lines_);
}

void PlotReadout::paintSwatches(QPainter& layout, qreal ratio, int padding) const {
    // The centre adds 1.5 lines, one for the time and half to reach the middle: with padding 4,
    // lines of 20 and ratio 1, channel 0 sits at 34. Padding and line height are in device pixels
    // and are divided by the ratio, as the painter works in logical ones.
    for (std::size_t c = 0; c < channelLines(); ++c) {
        // The channel's colour framed by the plot's background, as its box's key shows it.
        const QPointF centre(kPadding + kSwatchFrame / 2.0,
                             (padding + (static_cast<int>(c) + 1.5) * text_.lineHeight()) / ratio);
        const auto square = [&centre](int side) {
            return QRectF(centre - QPointF(side, side) / 2, QSizeF(side, side));
        };
        layout.fillRect(square(kSwatchFrame), QColor::fromRgb(PlotSurface::kBackground));
        layout.fillRect(square(kSwatchFill), QColor::fromRgb(colours_[c]));
    }
}

// Works in logical pixels throughout and keeps the result for paintPanel, which therefore needs a
// layout before it.
QRect PlotReadout::placeBesideCursor(QSize plot, int cursorX, QPoint pointer, int reserved) {
    const QSize shown = panel_.deviceIndependentSize().toSize();
    const display::PanelPlace place =
        display::placePanelBesideCursor(plot.width(), plot.height(), cursorX, pointer.x(), pointer.y(),
                                        shown.width(), shown.height(), kGap, reserved);
    panelAt_ = QRect(QPoint(place.left, place.top), shown);
    return panelAt_;
}

void PlotReadout::paintPanel(QPainter& painter) const {
    painter.drawImage(panelAt_.topLeft(), panel_);
}

} // namespace xscale::ui
