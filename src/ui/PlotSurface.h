#pragma once
// Picture1: a drawing surface with a user coordinate system, clearing, coloured lines and persistent
// drawing. Drawing goes into a back buffer at the screen's resolution, so lines are one device pixel
// wide on any scale; with persistent drawing on, the back buffer repaints the surface.

#include "acquisition/AcquisitionState.h"
#include "display/ChannelColours.h"
#include "display/PlotCoordinates.h"
#include "display/PlotView.h"
#include "display/WaveformRenderer.h"
#include "ui/PlotReadout.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <optional>

class QMenu;
class QPainter;

namespace xscale::ui {

// Screen readers then announce a PlotSurface as a chart rather than as a bare surface. Called once,
// where the application is made.
void installPlotAccessibility();

class PlotSurface final : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = display::kPlotBackground;

    explicit PlotSurface(QWidget* parent = nullptr);

    // The whole block in the range typed. Also tells assistive technology what the plot now spans. A
    // view in time or volts stays; the picture changes with the next block drawn or view changed.
    void setCoordinates(const display::PlotCoordinates& coordinates);
    const display::PlotCoordinates& coordinates() const { return view_.whole(); }
    // What the picture shows of the block, and in which volts: the coordinates, or a part of them.
    const display::PlotView& view() const { return view_; }
    display::PlotCoordinates shownCoordinates() const { return view_.shown(); }

    // The view's changes, each redrawing the last block drawn at once. In time: the wheel, +, -, a drag
    // and Shift+wheel; 0 and a double click show the whole block. In volts: Ctrl+wheel, and F fits the
    // shown channels' samples.
    void zoomTime(double anchor, double factor);
    void panTime(double samples);
    void showWholeBlock();
    void zoomVolts(double anchor, double factor);
    void fitVolts();
    void endVoltsZoom();

    // Channels whose line is not drawn; the readout says so. Redraws the last block at once.
    void setChannelShown(int channel, bool shown);
    bool channelShown(int channel) const;
    display::HiddenChannels hiddenChannels() const { return hidden_; }

    // Redraws the last block drawn in the view as it now is, as when it came.
    void redrawBlock();

    // Whether the window holds the display, which it says in its hold notice; the menu offers the other.
    bool held() const { return held_; }

    void setPersistentDrawing(bool on);
    bool persistentDrawing() const { return persistent_; }

    void clear();
    // Every channel of the block as segments joining its consecutive samples, channel 0 first.
    void drawWaveforms(const display::ChannelBlock& block, const acquisition::Colour* colours);

    // What the surface shows, at device resolution.
    const QImage& backBuffer() const { return image_; }

    // A notice shown over the picture, never drawn into it, and read out with the plot's description;
    // empty for none. The block's notice changes with each block; the run's, set once, stays above it in
    // the same panel for as long as the window lives.
    void setNotice(const QString& text);
    void setRunNotice(const QString& text);
    // While the display is held, and only then: between the run's notice and the block's.
    void setHoldNotice(const QString& text);
    // All the panel says: the run's notice, the hold's, then the block's.
    const QString& notice() const { return notice_; }

    // The cursor: over the plot while the pointer is, moved by Left, Right, Home and End while the plot
    // has the focus, hidden by Escape. It reads one device column of the last block drawn.
    std::optional<int> cursorColumn() const { return cursor_; }
    // The readout's lines, as the panel shows them and the plot's description reads them; empty while
    // no block is drawn under the cursor.
    const QStringList& readout() const;
    // Where the readout's panel was last painted; empty while none is.
    QRect readoutPanel() const { return readoutPanel_; }

    // What the corner label says while the view differs from the whole block in the range typed; empty
    // otherwise. Where it was last painted.
    QString viewLabel() const;
    QRect viewLabelPanel() const { return viewLabelPanel_; }

    // The context menu, made anew with the actions as they now stand; shown by the right button, the Menu
    // key and Shift+F10.
    QMenu* makeContextMenu();

signals:
    // Space, or the menu: the display is to be held, or to go on.
    void holdToggleRequested();
    // The menu showed or hid a channel.
    void channelShownChanged(int channel, bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Watches the window's own moves for the ones that Qt gives the window though they lie on the plot.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The back buffer's size for the surface's size and the screen's pixel ratio.
    QSize deviceSize() const;
    // Reallocates only when the surface's size or the screen's pixel ratio has changed.
    display::PixelView pixels();
    void describe();
    QRect noticePanel(const QFontMetrics& metrics) const;
    void paintNotice(QPainter& painter);
    bool readoutShown() const;
    void moveCursor(std::optional<int> column);
    // The pointer at `at` (logical, with the fraction a device pixel gives it): the cursor goes to the
    // device column under it while it is on the plot, and away when it is not.
    void followPointer(QPointF at);
    void pointerLeft();
    // Whether a logical point, its fraction kept, lies on one of the plot's pixels.
    bool liesOnThePlot(QPointF at) const;
    // A point of the window (its top-level widget) in the plot's coordinates.
    QPointF fromWindow(QPointF inWindow) const;
    // Whether Qt gives a move at this point of the window to the plot.
    bool qtDeliversToPlot(QPointF inWindow) const;
    // Reads the cursor's column of the block drawn; only while the cursor is up.
    void readCursorColumn();

    void showNotices();
    // After a change of view: the picture, the cursor's reading, the description.
    void viewChanged();
    // Runs a change on the view, and what follows a change if it made one.
    template <typename Change> void changeView(Change&& change);
    // The user x and y at a logical point of the plot, in the view shown.
    double userXAt(double x) const;
    double userYAt(double y) const;
    // Where +, - and the menu zoom about: the cursor's column, else the middle of the view.
    double zoomAnchor() const;
    void showContextMenu(QPoint global);
    void paintViewLabel(QPainter& painter);

    display::PlotView view_;
    display::HiddenChannels hidden_ = 0;
    bool held_ = false;
    // A drag with the left button: where it began (logical x) and the view's left edge then.
    std::optional<double> dragFrom_;
    double dragViewLeft_ = 0.0;
    QRect viewLabelPanel_;
    QString runNotice_;
    QString holdNotice_;
    QString blockNotice_;
    QString notice_;
    bool persistent_ = false;
    QImage image_;
    display::WaveformRenderer renderer_;
    // What the picture shows: the last block drawn, its colours and the coordinates it was drawn with.
    display::ChannelBlock drawn_{};
    const acquisition::Colour* drawnColours_ = nullptr;
    display::PlotCoordinates drawnCoordinates_;
    std::optional<int> cursor_;
    // Where the pointer rests on the plot; none while it is elsewhere.
    std::optional<QPointF> pointer_;
    // The panel's height while the pointer is off the plot: where it last was on it, else halfway.
    int panelY_ = 0;
    // The window whose moves are watched, and whether the cursor follows a move that only they showed.
    QPointer<QWindow> watchedWindow_;
    bool followsWindowMove_ = false;
    PlotReadout readout_;
    QRect readoutPanel_;
};

} // namespace xscale::ui
