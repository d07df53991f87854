#pragma once
// Message boxes that a test or a benchmark answers at once: each text is kept, and `whileShown` runs
// as if the person were still reading the box.

#include "ui/MessageBoxes.h"

#include <QStringList>
#include <functional>

namespace xscale::fakes {

class AnsweringBoxes final : public ui::MessageBoxes {
public:
    QStringList shown;
    std::function<void()> whileShown;

    void inform(QWidget*, const QString& text) override {
        shown << text;
        if (whileShown) {
            whileShown();
        }
    }
};

} // namespace xscale::fakes
