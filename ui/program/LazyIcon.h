#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QStringList>
#include <functional>

namespace lomtrak::ui {

// An icon of picture files that reads them only when it is first drawn or asked for a pixmap;
// until then it costs a start nothing. It then behaves as QIcon does with the same files added
// (QIcon::addFile, which also adds an "@2x" form for high-density screens). `sizes`, when
// given, are the files' sizes: the icon then tells them without reading the files.
QIcon LazyIcon(const QStringList& files, const QList<QSize>& sizes = {});

// An icon that `make` makes when it is first drawn or asked for its pixmaps or sizes; until
// then it counts as an icon that is not null.
QIcon LazyIcon(std::function<QIcon()> make);

}  // namespace lomtrak::ui
