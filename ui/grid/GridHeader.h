#pragma once

#include <QHeaderView>

namespace lomtrak::ui {

// A header of the list grid. Its sections are never highlighted, so they are measured in the
// face they are painted in: QHeaderView measures them in bold, which at every start would load
// a second face only to size the headings and the row numbers. A header of fixed width (the
// row numbers) is not measured at all.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace lomtrak::ui
