#include "ui/MessageBoxes.h"

#include <QMessageBox>

namespace xscale::ui {

void QtMessageBoxes::inform(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, parent);
    // Texts from the driver or the keyboard are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace xscale::ui
