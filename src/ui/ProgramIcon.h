#pragma once
// The program's icon, packaging/xscale.svg drawn at each size a window, the task bar or a menu shows it
// (packaging/make-icons.sh), so that none is scaled from another. xscale.exe's own icon is the same set.

#include <QIcon>

namespace xscale::ui {

QIcon programIcon();

} // namespace xscale::ui
