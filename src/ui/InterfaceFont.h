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

// Makes the tooltips black on light yellow, whatever the system's colours: Windows' style takes them from
// the system's theme, which under Wine is grey on white (2.1:1).
void useReadableToolTips();

} // namespace xscale::ui
