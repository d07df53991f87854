#include "ui/MessageBoxes.h"

#include <QMessageBox>

namespace xscale::ui {

void QtMessageBoxes::inform(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace xscale::ui
