#include "ui/ImageList.h"

#include <QFile>

namespace lomtrak::ui {

QIcon ImageList::Picture(int index) {
    if (index < 0 || index >= kCount) return {};
    // QIcon adds the "@2x" form by itself for high-density screens.
    const QString path = QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QLatin1Char('0'));
    if (!QFile::exists(path)) return {};
    return QIcon(path);
}

}  // namespace lomtrak::ui
