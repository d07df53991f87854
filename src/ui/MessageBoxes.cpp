#include "ui/MessageBoxes.h"
#include "ui/ScreenPlacement.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

class TextBox final : public QDialog {
public:
    TextBox(QWidget* parent, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The keyboard is with OK, and a button takes Up and Down to move the focus: they are taken
    // before it sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands the keys that scroll to the text's scroll bar; false for any other key.
    bool scrollText(QKeyEvent* event);
    // Fits the box and its frame, as far as it is known, to the screen, and moves it onto it.
    void place();
    void fitTo(const QRect& available, const QMargins& frame);
    QSize laidOut(int width) const;

    QString text_;
    QTextEdit* shown_;
    QDialogButtonBox* buttons_;
    QMargins placedFrame_;
    bool placing_ = false;
};

TextBox::TextBox(QWidget* parent, const QString& text)
    : QDialog(parent), text_(text), shown_(new QTextEdit(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok, this)) {
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    // Texts from the driver or the keyboard are shown as they are, never read as markup. A run without a
    // space is broken anywhere rather than widen the box past the screen.
    shown_->setPlainText(text);
    shown_->setReadOnly(true);
    shown_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shown_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown_->setFrameShape(QFrame::NoFrame);
    shown_->document()->setDocumentMargin(0);
    // On the box's own background, as a message box's text is; the keyboard stays with OK, and the box
    // forwards the keys that scroll.
    shown_->viewport()->setAutoFillBackground(false);
    shown_->setFocusPolicy(Qt::NoFocus);
    // Up and Down move the text a line, as they do where the text has the keyboard.
    shown_->verticalScrollBar()->setSingleStep(shown_->fontMetrics().lineSpacing());
    buttons_->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shown_);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        fitTo(screen->availableGeometry(), QMargins());
    }
    buttons_->button(QDialogButtonBox::Ok)->installEventFilter(this);
    buttons_->button(QDialogButtonBox::Ok)->setFocus();
}

// The text's size in a box `width` wide, or, for -1, with no breaks but its own.
QSize TextBox::laidOut(int width) const {
    QTextDocument measured;
    measured.setDefaultFont(shown_->font());
    measured.setDocumentMargin(0);
    measured.setDefaultTextOption(shown_->document()->defaultTextOption());
    measured.setPlainText(text_);
    measured.setTextWidth(width);
    const QSizeF size = measured.size();
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

// As wide as the longest line up to a message box's usual width, wider only if that would still be
// taller than the screen leaves room for, and scrolling beyond that; `frame` is what the window's frame
// adds around the box.
void TextBox::fitTo(const QRect& available, const QMargins& frame) {
    const QMargins margins = layout()->contentsMargins();
    const int around =
        frame.left() + frame.right() + margins.left() + margins.right() + 2 * shown_->frameWidth();
    const int tallest =
        std::max(available.height() - frame.top() - frame.bottom() - margins.top() - margins.bottom() -
                     layout()->spacing() - buttons_->sizeHint().height() - 2 * shown_->frameWidth(),
                 fontMetrics().lineSpacing());
    const int scrollBar = shown_->verticalScrollBar()->sizeHint().width();
    const int widest = std::max(std::min(1000, available.width() - around - scrollBar), 1);
    const int usual = std::min({500, available.width() / 2, widest});

    const int natural = laidOut(-1).width();
    int width = std::max(std::min(natural, usual), 1);
    int height = laidOut(width).height();
    if (height > tallest && natural > width) {
        width = std::min(natural, widest);
        height = laidOut(width).height();
    }
    const bool scrolls = height > tallest;
    shown_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    shown_->setFixedSize(width + (scrolls ? scrollBar : 0) + 2 * shown_->frameWidth(),
                         std::min(height, tallest) + 2 * shown_->frameWidth());
}

void TextBox::place() {
    const QScreen* screen = this->screen();
    if (!screen) {
        return;
    }
    placing_ = true;
    const QRect available = screen->availableGeometry();
    placedFrame_ = wholeFrameMargins(*this);
    fitTo(available, placedFrame_);
    layout()->activate();
    const QPoint frameAt = keptOnTheScreen(geometry().marginsAdded(placedFrame_), available);
    setGeometry(QRect(frameAt + QPoint(placedFrame_.left(), placedFrame_.top()), size()));
    placing_ = false;
}

void TextBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The box has its window, not yet on the screen: the text makes room for the frame known so far.
    place();
    // A screen reader reads it out as it does a message box.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

bool TextBox::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A window manager frames and moves the box once it is up: it is fitted and placed again, once for
    // each frame it is given, so that a box moved by hand stays where it is put.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible() && !placing_ &&
        wholeFrameMargins(*this) != placedFrame_) {
        place();
    }
    return handled;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (shown_->textCursor().hasSelection()) {
            shown_->copy();
        } else {
            const QString rule = QStringLiteral("---------------------------\n");
            QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text_ + u'\n' + rule +
                                                  buttons_->button(QDialogButtonBox::Ok)->text() +
                                                  QStringLiteral("   \n") + rule);
        }
        return;
    }
    if (!scrollText(event)) {
        QDialog::keyPressEvent(event);
    }
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && scrollText(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TextBox::scrollText(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QCoreApplication::sendEvent(shown_->verticalScrollBar(), event);
        return true;
    default:
        return false;
    }
}

} // namespace

void QtMessageBoxes::inform(QWidget* parent, const QString& text) {
    TextBox box(parent, text);
    box.exec();
}

} // namespace xscale::ui
