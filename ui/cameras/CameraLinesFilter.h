#pragma once

#include <QSortFilterProxyModel>

#include "ui/cameras/CameraLines.h"

namespace lomtrak::ui {

// What the table and the wall of the camera window show of the lines: those the filter
// FiltrKamer lets through, in the order of the heading last clicked. One proxy for both views,
// so that they always show the same lines in the same order. Without a sort column (sort(-1))
// the lines keep the list's order.
class CameraLinesFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // The entries of FiltrKamer, in its order.
    enum class Show { All, Problems, Answering };

    explicit CameraLinesFilter(CameraLines& lines, QObject* parent = nullptr);

    void setShow(Show show);
    Show show() const { return show_; }
    // The table row of the line shown at `index`.
    int rowOf(const QModelIndex& index) const { return mapToSource(index).row() + 1; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Stav: by state (problems first), then by name; Řádek and Změna by their numbers; the
    // other columns by their text as Czech sorts it.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    CameraLines& lines_;
    Show show_ = Show::All;
};

}  // namespace lomtrak::ui
