#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace lomtrak::ui {

// The windows' font, MS Sans Serif 8 point. Where that face is missing, Arial (on Linux its
// metric twin Liberation Sans) keeps the fixed layouts close to their intended widths; the
// desktop's default sans face is much wider and would push texts out of their panels.
inline QFont DialogFont() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))
                               ? QStringLiteral("MS Sans Serif")
                               : QStringLiteral("Arial");
    QFont font(family);
    font.setPointSize(8);
    return font;
}

}  // namespace lomtrak::ui
