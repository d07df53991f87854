#pragma once
// The key beside a channel box: a square of the line's colour framed by the plot's background, the line
// as it looks on the plot. A click hides the line, and the square goes hollow, a ring of the colour round
// the background, so that it still says which line it is; another click shows it again. Whether the line
// is shown is the plot's state alone, which the key reads as it paints and tells assistive technology,
// to which the key is a check box. It never takes the focus, which stays where the user works.

#include "acquisition/Block.h"

#include <QAbstractButton>

#include <optional>

namespace xscale::display {
class PlotState;
}

namespace xscale::ui {

class ColourKey final : public QAbstractButton {
    Q_OBJECT

public:
    ColourKey(int channel, display::PlotState& plot, QWidget* parent);
    ~ColourKey() override;

    // Whether the channel's line is shown, as the plot's state has it.
    bool lineShown() const;

    // The height of the box's first line of text, which the squares are centred on.
    void setLineHeight(int height);

protected:
    // The whole column answers a click, not only a check box's indicator.
    bool hitButton(const QPoint& at) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void holdTheBoxsClickFocus();
    void giveBackTheBoxsClickFocus();
    QRect squareOnTheLine(int side) const;

    int channel_;
    display::PlotState& plot_;
    int listening_;
    acquisition::Colour colour_;
    int lineHeight_ = 0;
    // The box's own focus policy, while the pointer is on the key.
    std::optional<Qt::FocusPolicy> boxsPolicy_;
};

// Assistive technology then reads a ColourKey as a check box, checked while its line is shown. Called
// once, where the application is made.
void installColourKeyAccessibility();

} // namespace xscale::ui
