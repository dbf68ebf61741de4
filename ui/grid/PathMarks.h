#pragma once

#include <QString>
#include <QVariant>

namespace lomtrak::ui {

// What another part of the program lays over the grid's path cells while it lives (the camera
// check's verdicts): a tint and a line that opens the cell's tooltip. Rows are table rows.
class PathMarks {
public:
    virtual ~PathMarks() = default;
    // A QBrush, or nothing for the cell's own background.
    virtual QVariant pathTint(int row) const = 0;
    // Empty for none.
    virtual QString pathStatus(int row) const = 0;
};

}  // namespace lomtrak::ui
