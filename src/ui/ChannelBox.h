#pragma once
// Value(c): the box that shows channel c's mean voltage. Once the device is known to have the channel,
// a key beside the text shows the colour the channel's line is drawn in, on the plot's background, so
// every colour stands out from black to bright white, and a click on it hides or shows that line
// (ColourKey.h); the box's tooltip shows the channel's statistics over the block the plot shows. The box's
// text is the program's alone, and keeps the mean whether the line is shown or not.

#include <QPlainTextEdit>
#include <QPoint>

namespace xscale::display {
class PlotState;
struct ShownBlock;
} // namespace xscale::display

namespace xscale::ui {

class ColourKey;

class ChannelBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    ChannelBox(int channel, QWidget* parent);

    // Shows the key in the channel's colour, which hides and shows the channel's line on `plot`, and
    // names the colour to assistive technology.
    void showColourKey(display::PlotState& plot);

    // The key, once shown; null before.
    QWidget* colourKey() const;

    // From now on the tooltip shows the channel's statistics over `block`, computed when it is asked for.
    void offerStatistics(const display::ShownBlock& block);
    // While the tooltip shows them and the pointer is still on the box, shows them anew for the block
    // the state now holds, at the box; false once the tooltip has gone, and it goes once the pointer
    // has: a refresh never brings it back.
    bool refreshStatistics();

signals:
    // The tooltip has come up with the statistics: until it goes, each block should refresh them.
    void statisticsShown();

protected:
    bool event(QEvent* event) override;
    // While the statistics are up, Escape pressed anywhere in the program puts them away.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeKey();
    QString statisticsText() const;
    void hideStatistics();

    int channel_;
    ColourKey* key_ = nullptr;
    const display::ShownBlock* block_ = nullptr;
    // The statistics the tooltip shows, and where in the box it was asked for.
    QString shownStatistics_;
    QPoint shownAt_;
};

} // namespace xscale::ui
