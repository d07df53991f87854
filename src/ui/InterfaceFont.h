#pragma once
// The window's texts are Simplified Chinese: the application uses a font family that holds them, so
// no caption shows a character as a box.

#include <QStringList>

namespace xscale::ui {

// The first of the families known to hold Simplified Chinese (the system's Chinese interface font on
// Windows first), else any installed family that says it does, else an empty string.
QString chineseInterfaceFamily();

// Makes that family the application's font, at the size the platform chose.
void useChineseInterfaceFont();

} // namespace xscale::ui
