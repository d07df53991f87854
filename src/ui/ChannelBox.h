#pragma once
// Value(c): the box that shows channel c's mean voltage. Once the device is known to have the channel,
// a key beside the text shows the colour the channel's line is drawn in, on the plot's background, so
// every colour stands out from black to bright white. The box's text is the program's alone.

#include "acquisition/AcquisitionState.h"

#include <QPlainTextEdit>

namespace xscale::ui {

class ColourKey;

class ChannelBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    ChannelBox(int channel, QWidget* parent);

    // Shows the key in the channel's colour, and names the colour to assistive technology.
    void showColourKey();

    // The key, once shown; null before.
    QWidget* colourKey() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeKey();

    int channel_;
    ColourKey* key_ = nullptr;
};

} // namespace xscale::ui
