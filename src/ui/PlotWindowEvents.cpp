// The events of the plot's window that lie on the plot: Qt gives some of them to the window.

#include "ui/PlotSurface.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace xscale::ui {

void PlotSurface::showEvent(QShowEvent* event) {
    QWindow* shownIn = window()->windowHandle();
    if (shownIn != watchedWindow_) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = shownIn;
        if (shownIn != nullptr) {
            shownIn->installEventFilter(this);
        }
    }
    if (window() != this) {
        window()->installEventFilter(this); // Qt keeps one filter of an object however often it is installed
    }
    QWidget::showEvent(event);
}

bool PlotSurface::qtDeliversToPlot(QPointF inWindow) const {
    const QWidget* under = window()->childAt(inWindow.toPoint());
    return under != nullptr && (under == this || isAncestorOf(under));
}

// Where Qt, rounding, gives the window an event that lies on the plot.
bool PlotSurface::givenToTheWindow(QPointF inWindow) const {
    return liesOnThePlot(fromWindow(inWindow)) && window()->childAt(inWindow.toPoint()) == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

bool PlotSurface::takeFromWindow(QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        if (wheel->angleDelta().isNull() || !givenToTheWindow(wheel->position())) {
            return false;
        }
        turnWheel(fromWindow(wheel->position()), wheel->angleDelta(), wheel->modifiers());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return takePressFromWindow(*static_cast<const QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton && (dragFrom_ || draggingLevel_)) {
            endDrag();
        }
        return false;
    case QEvent::MouseMove: {
        // A drag begun there has no grab of Qt's, which gives its moves to the window. One that Qt gives
        // the plot as well pans it to the same place again.
        const auto* move = static_cast<const QMouseEvent*>(event);
        if ((dragFrom_ || draggingLevel_) && (move->buttons() & Qt::LeftButton)) {
            dragTo(fromWindow(move->scenePosition()));
        }
        return false;
    }
    default:
        return false;
    }
}

bool PlotSurface::takePressFromWindow(const QMouseEvent& press) {
    menuFromWindow_ = false;
    if (!givenToTheWindow(press.scenePosition())) {
        return false;
    }
    if (press.button() == Qt::RightButton) {
        menuFromWindow_ = true; // the window's menu event follows, on the press or the release
        return false;
    }
    if (press.button() != Qt::LeftButton) {
        return false;
    }
    if (press.type() == QEvent::MouseButtonDblClick) {
        state_.showWholeBlock();
    } else {
        startDrag(fromWindow(press.scenePosition()));
    }
    return true;
}

// Qt picks the widget for an event by its position rounded to whole logical pixels: the right half of
// the plot's last logical column and the lower half of its last row round onto the window beside it (at
// 200 % its last device column and row), so the plot takes those events itself, and lets the cursor go
// when the pointer moves on from there.
bool PlotSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && watched != this && event->type() == QEvent::ContextMenu && menuFromWindow_) {
        menuFromWindow_ = false;
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (watched != watchedWindow_ || !isVisible()) {
        return QWidget::eventFilter(watched, event);
    }
    if (takeFromWindow(event)) {
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<const QMouseEvent*>(event);
        const QPointF at = fromWindow(move->scenePosition());
        const bool plain = move->buttons() == Qt::NoButton && QWidget::mouseGrabber() == nullptr &&
                           QApplication::activePopupWidget() == nullptr;
        if (liesOnThePlot(at) && plain && window()->childAt(move->scenePosition().toPoint()) == nullptr) {
            followsWindowMove_ = true;
            followPointer(at);
            return true;
        }
        if (followsWindowMove_ && !qtDeliversToPlot(move->scenePosition())) {
            pointerLeft();
        }
    } else if (event->type() == QEvent::Leave && followsWindowMove_) {
        pointerLeft();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace xscale::ui
