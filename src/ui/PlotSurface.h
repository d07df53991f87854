#pragma once
// Picture1: a drawing surface with a user coordinate system, clearing, coloured lines and persistent
// drawing. Drawing goes into a back buffer at the screen's resolution, so lines are one device pixel
// wide on any scale; with persistent drawing on, the back buffer repaints the surface.

#include "acquisition/AcquisitionState.h"
#include "display/PlotCoordinates.h"
#include "display/WaveformRenderer.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace xscale::ui {

// Screen readers then announce a PlotSurface as a chart rather than as a bare surface. Called once,
// where the application is made.
void installPlotAccessibility();

class PlotSurface final : public QWidget {
    Q_OBJECT

public:
    // Chosen so that all sixteen channel colours stand out, from black to bright white.
    static constexpr QRgb kBackground = 0xff0090f8;

    explicit PlotSurface(QWidget* parent = nullptr);

    // Also tells assistive technology what the plot now spans.
    void setCoordinates(const display::PlotCoordinates& coordinates);
    const display::PlotCoordinates& coordinates() const { return coordinates_; }

    void setPersistentDrawing(bool on);
    bool persistentDrawing() const { return persistent_; }

    void clear();
    void drawLine(double x0, double y0, double x1, double y1, acquisition::Colour colour);
    // Every channel of the block as segments joining its consecutive samples, channel 0 first.
    void drawWaveforms(const display::ChannelBlock& block, const acquisition::Colour* colours);

    // What the surface shows, at device resolution.
    const QImage& backBuffer() const { return image_; }

    // A notice shown over the picture, never drawn into it, and read out with the plot's description;
    // empty for none.
    void setNotice(const QString& text);
    const QString& notice() const { return notice_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Reallocates only when the surface's size or the screen's pixel ratio has changed.
    display::PixelView pixels();
    void describe();
    void paintNotice(QPainter& painter);

    display::PlotCoordinates coordinates_;
    QString notice_;
    bool persistent_ = false;
    QImage image_;
    display::WaveformRenderer renderer_;
};

} // namespace xscale::ui
