#include "ui/program/ImageList.h"

#include <QDir>
#include <QFile>

#include "ui/program/LazyIcon.h"

namespace lomtrak::ui {

QIcon ImageList::Picture(int index) {
    if (index < 0 || index >= kCount) return {};
    const QString path = QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QLatin1Char('0'));
    if (!QFile::exists(path)) return {};
    // Most of the pictures belong to menus, which a start does not open.
    return LazyIcon({path});
}

QIcon ImageList::ProgramIcon() {
    // Read only when a window system asks for it: X11 takes every size for the window, other
    // window systems show the desktop file's icon and take none.
    const QDir pictures(QStringLiteral(":/"));
    QStringList files;
    QList<QSize> sizes;
    for (const QString& name : pictures.entryList({QStringLiteral("lomtrak-*.png")}, QDir::Files)) {
        const int size = QStringView(name).sliced(8).chopped(4).toInt();
        if (size <= 0) continue;
        files << pictures.filePath(name);
        sizes << QSize(size, size);
    }
    return LazyIcon(files, sizes);
}

}  // namespace lomtrak::ui
