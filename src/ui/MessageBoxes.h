#pragma once
// The program's modal message boxes: a text, one OK button, the application's title as caption.
// The window shows every box through this interface, so tests can answer a box without a person.

#include <QString>

class QWidget;

namespace xscale::ui {

inline constexpr const char* kApplicationTitle = "XScale";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Returns when the box has been dismissed.
    virtual void inform(QWidget* parent, const QString& text) = 0;
};

// A box that fits the screen whatever its text: a text from the driver may be 2048 characters of one
// character a line, or one line without a space. The text is wrapped to the box's width and scrolls
// inside it once it is taller than the screen leaves room for, so OK stays on the screen. Ctrl+C
// copies the box as Windows' own message boxes do (caption, text and button between rules of
// dashes), or what the mouse has selected in the text; Enter and Escape close it.
class QtMessageBoxes final : public MessageBoxes {
public:
    void inform(QWidget* parent, const QString& text) override;
};

} // namespace xscale::ui
