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

class QtMessageBoxes final : public MessageBoxes {
public:
    void inform(QWidget* parent, const QString& text) override;
};

} // namespace xscale::ui
