#pragma once
// Picture1: the drawing surface of the plot. What it shows is the plot's state (display/PlotState.h);
// the surface turns the user's input into that state's commands and paints what it holds: the picture,
// drawn into a back buffer at the screen's resolution so that lines are one device pixel wide on any
// scale, then the layers over it, never drawn into it. With persistent drawing on, the back buffer
// repaints the surface.

#include "display/ChannelColours.h"
#include "display/PlotPicture.h"
#include "display/PlotState.h"
#include "display/WaveformRenderer.h"
#include "ui/PlotReadout.h"

#include <QImage>
#include <QKeyCombination>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <array>
#include <optional>
#include <span>
#include <vector>

class QMenu;
class QPainter;

namespace xscale::ui {

// Screen readers then announce a PlotSurface as a chart rather than as a bare surface, and a channel's
// colour key as a check box. Called once, where the application is made.
void installPlotAccessibility();

// The layers over the picture, in the order they are painted.
enum class PlotLayer {
    Cursor,
    Notices,
    TriggerPosition,
    TriggerLevel,
    ViewLabel,
    TriggerStatus,
    LaneNames,
    TimeLabels,
    VoltLabels,
    Pace,
    Readout
};
inline constexpr std::size_t kPlotLayers = 11;

class PlotSurface final : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = display::kPlotBackground;

    // `state` outlives the surface.
    explicit PlotSurface(display::PlotState& state, QWidget* parent = nullptr);
    ~PlotSurface() override;

    display::PlotState& state() const { return state_; }

    void setPersistentDrawing(bool on);
    bool persistentDrawing() const { return persistent_; }

    // What the surface shows, at device resolution, and what lies where in it.
    const QImage& backBuffer() const { return image_; }
    const display::PicturePlan& picturePlan() const { return plan_; }

    // All the notices' panel says: the run's notice, the hold's, then the block's.
    const QString& notice() const { return notice_; }
    // The readout's lines, as its panel shows them and the plot's description reads them; empty while no
    // block is drawn under the cursor.
    const QStringList& readout() const;
    // What the corner label says while the view differs from the whole block in the range typed; empty
    // otherwise.
    QString viewLabel() const;
    // The device's pace line as shown; empty while it is hidden.
    const QString& paceLine() const { return paceLine_; }
    // Where a layer was last painted; empty while it is not.
    QRect painted(PlotLayer layer) const { return painted_[static_cast<std::size_t>(layer)]; }

    // One action of the plot: as the menu lists it and the description reads it, the keys that run it and
    // what it does. The table is in PlotActions.cpp.
    struct Action {
        enum class Listed { Command, ChannelsMenu, TriggerMenu, Gesture, KeysOnly };
        enum class When { Always, Live, Held };
        const char* name; // UTF-8
        const char* keys; // its keys or gestures, as said; none for the channels' menu
        Listed listed;
        int group; // the menu separates groups
        When when;
        std::array<QKeyCombination, 5> keyCodes; // while the plot has the focus; without modifiers, with any
        std::array<QKeyCombination, 2> anywhere; // wherever the focus is in the window
        bool (*enabled)(const PlotSurface& plot);             // in the menu; none: always
        bool (*run)(PlotSurface& plot, const QKeyEvent* key); // false: the key is not taken
    };
    static std::span<const Action> actions();

    // The context menu, made anew with the actions as they now stand; shown by the right button, the Menu
    // key and Shift+F10.
    QMenu* makeContextMenu();

signals:
    // Space, or the menu: the display is to be held, or to go on.
    void holdToggleRequested();
    // The menu: the driver's report is to be shown.
    void driverReportRequested();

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
    // Watches the window's own events for those that Qt gives the window though they lie on the plot.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What is left of the plot for the layers still to be laid out: each takes its room from the edge it
    // sits on, so that the next does not cover it.
    struct LayerRoom {
        QRect free;
        // Where what the bottom right corner holds begins, from the left.
        int bottomRightFrom;
    };
    struct Layer {
        PlotLayer id;
        bool opaque; // the picture is not painted under it
        QRect (PlotSurface::*layOut)(const QFontMetrics& metrics, LayerRoom& room);
        void (PlotSurface::*paint)(QPainter& painter, QRect at);
    };
    static std::span<const Layer> layers();

    void stateChanged(display::PlotChanges changes);
    // The keys of the actions that run wherever the focus is in the window.
    void takeKeysAnywhere();
    void describe();
    const QString& spokenActions() const;
    // The back buffer's size for the surface's size and the screen's pixel ratio.
    QSize deviceSize() const;
    // Reallocates only when the surface's size or the screen's pixel ratio has changed.
    display::PixelView pixels();
    void drawPicture();
    bool readoutShown() const;
    // Reads the cursor's column of the picture; only while the cursor is up.
    void readCursorColumn();

    // Input: the cursor under the pointer or moved by keys, and the view in user coordinates.
    void moveCursor(std::optional<int> column);
    bool moveCursorByKey(int key);
    // The first and the last device column the line is drawn in; the whole width with no line.
    std::pair<int, int> lineColumns() const;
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
    // A mouse or wheel event of the window that lies on the plot but that Qt gives the window, taken as
    // the plot's own; false for any other.
    bool takeFromWindow(QEvent* event);
    bool takePressFromWindow(const QMouseEvent& press);
    bool givenToTheWindow(QPointF inWindow) const;
    void turnWheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers);
    // The user x and y at a logical point of the plot, in the view shown; y with lanes in `channel`'s
    // lane, however far beyond it.
    double userXAt(double x) const;
    double userYAt(double y, int channel = -1) const;
    // The channel of the lane under a logical y; -1 without lanes.
    int laneAt(double y) const;
    // Where +, - and the menu zoom about: the cursor's column, else the middle of the view.
    double zoomAnchor() const;
    void showContextMenu(QPoint global);
    void addChannelsMenu(QMenu* menu, const char* name);
    // Source, edge, mode and position, and the level at the height the menu was asked for at.
    void addTriggerMenu(QMenu* menu, const char* name, std::optional<double> pointerY);
    // Up or Down: the trigger's level a device row up or down.
    bool moveTriggerLevel(int key);
    void showContextMenuFromKeys();
    // The action a key runs, and whether it took the key.
    bool runKey(const QKeyEvent& event);
    // The action that a key of those that work anywhere in the window runs now.
    void runAnywhere(QKeyCombination key);
    // A drag with the left button pans the view.
    void startDrag(QPointF at);
    void dragTo(QPointF at);
    void endDrag();

    // Painting: the picture, then each layer where it was laid out.
    void paintPicture(QPainter& painter, const QRect& covered);
    QRect layOutCursor(const QFontMetrics& metrics, LayerRoom& room);
    void paintCursor(QPainter& painter, QRect at);
    QRect layOutNotices(const QFontMetrics& metrics, LayerRoom& room);
    void paintNotices(QPainter& painter, QRect at);
    QString noticeMarkText() const;
    QRect layOutTriggerPosition(const QFontMetrics& metrics, LayerRoom& room);
    void paintTriggerPosition(QPainter& painter, QRect at);
    QRect layOutTriggerLevel(const QFontMetrics& metrics, LayerRoom& room);
    void paintTriggerLevel(QPainter& painter, QRect at);
    QRect layOutTriggerStatus(const QFontMetrics& metrics, LayerRoom& room);
    void paintTriggerStatus(QPainter& painter, QRect at);
    // Where the trigger's level lies on the plot, as a logical y; none while it is off.
    std::optional<double> triggerLevelY() const;
    QRect layOutViewLabel(const QFontMetrics& metrics, LayerRoom& room);
    QRect layOutBesideTheCorner(const QFontMetrics& metrics, const QString& line, LayerRoom& room) const;
    static void paintLabel(QPainter& painter, QRect at, const QString& line);
    void paintViewLabel(QPainter& painter, QRect at);
    QRect layOutPace(const QFontMetrics& metrics, LayerRoom& room);
    void paintPace(QPainter& painter, QRect at);
    QRect layOutReadout(const QFontMetrics& metrics, LayerRoom& room);
    void paintReadout(QPainter& painter, QRect at);
    // The grid's labels and the lanes' names, in PlotScales.cpp.
    display::GridLabelSizes gridLabelSizes() const;
    QRect layOutTimeLabels(const QFontMetrics& metrics, LayerRoom& room);
    void paintTimeLabels(QPainter& painter, QRect at);
    QRect layOutLaneNames(const QFontMetrics& metrics, LayerRoom& room);
    void paintLaneNames(QPainter& painter, QRect at);
    QRect layOutVoltLabels(const QFontMetrics& metrics, LayerRoom& room);
    void paintVoltLabels(QPainter& painter, QRect at);
    void paintScaleLabels(QPainter& painter, PlotLayer layer) const;
    // Whether a label may go at `at`: clear of the labels laid out so far, of the notices and of the
    // trigger's marks.
    bool clearOfOtherLabels(const QRect& at) const;

    display::PlotState& state_;
    int listening_;
    bool persistent_ = false;
    QImage image_;
    display::WaveformRenderer renderer_;
    display::PicturePlan plan_;
    // The grid's labels and the lanes' names where they were last laid out, each in its colour.
    struct ScaleLabel {
        PlotLayer layer;
        QRect at;
        QString text;
        QRgb colour;
    };
    std::vector<ScaleLabel> scaleLabels_;
    QString notice_;
    int notices_ = 0;
    QString paceLine_;
    // Whether the notices' panel is open, and whether N opened it.
    bool noticesOpen_ = false;
    bool noticesOpenedByKey_ = false;
    PlotReadout readout_;
    std::array<QRect, kPlotLayers> painted_{};
    // A drag of the trigger's level by its marker, rather than of the view.
    bool draggingLevel_ = false;
    // A drag with the left button: where it began (logical x) and the view's left edge then.
    std::optional<double> dragFrom_;
    double dragViewLeft_ = 0.0;
    // Where the pointer rests on the plot; none while it is elsewhere.
    std::optional<QPointF> pointer_;
    // The panel's height while the pointer is off the plot: where it last was on it, else halfway.
    int panelY_ = 0;
    // The window whose moves are watched, and whether the cursor follows a move that only they showed.
    QPointer<QWindow> watchedWindow_;
    bool followsWindowMove_ = false;
    // A right press that Qt gave the window though it lay on the plot: the window's menu event is the plot's.
    bool menuFromWindow_ = false;
};

} // namespace xscale::ui
