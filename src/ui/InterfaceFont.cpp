/*
 * Chooses an installed Chinese family for the application's font and adds tooltip colours to its
 * style sheet; both act on the one QApplication, which must exist first.
 */
#include "ui/InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace xscale::ui {

QString chineseInterfaceFamily() {
    static const char* const kPreferred[] = {
        "Microsoft YaHei UI",  "Microsoft YaHei",   "Noto Sans CJK SC",    "Source Han Sans SC",
        "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback", "SimSun",
    };
    const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    // The order of kPreferred decides, not that of the installed list.
    for (const char* family : kPreferred) {
        if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) {
            return QString::fromLatin1(family);
        }
    }
    return installed.isEmpty() ? QString() : installed.first();
}

void useChineseInterfaceFont() {
    const QString family = chineseInterfaceFamily();
    if (family.isEmpty()) {
        return;
    }
    QFont font = QApplication::font();
    // The platform's family stays second, for characters the Chinese one lacks; only the families
    // change, so the size is kept.
    font.setFamilies({family, font.family()});
    QApplication::setFont(font);
}

void useReadableToolTips() {
    // Windows' style paints a tooltip from the theme, whatever its palette says; it follows a style sheet.
    qApp->setStyleSheet(qApp->styleSheet() +
                        QStringLiteral("QToolTip { color: #000000; background-color: #ffffdc;"
                                       " border: 1px solid #767676; }"));
}

} // namespace xscale::ui
