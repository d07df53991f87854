#include "ui/ProgramIcon.h"

#include <QDir>

// The pictures are compiled into this static library, whose resources are registered by hand (outside
// any namespace, as Qt's macro needs).
static void registerProgramIcons() {
    Q_INIT_RESOURCE(xscale);
}

namespace xscale::ui {

QIcon programIcon() {
    static const bool registered = (registerProgramIcons(), true);
    (void)registered;
    QIcon icon;
    const QDir pictures(QStringLiteral(":/xscale"));
    for (const QString& file : pictures.entryList({QStringLiteral("xscale-*.png")})) {
        icon.addFile(pictures.filePath(file));
    }
    return icon;
}

} // namespace xscale::ui
