#include "ui/grid/GridHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace lomtrak::ui {

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setHighlightSections(false);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
    // The number column has a fixed width: measuring its numbers would shape up to 200 of them
    // whenever the row count changes, for a width that is clamped anyway.
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
        return {maximumWidth(), defaultSectionSize()};
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace lomtrak::ui
