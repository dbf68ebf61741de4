#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <functional>

#include "core/entry_table.h"
#include "core/list_check.h"
#include "ui/grid/PathMarks.h"

namespace lomtrak::ui {

class TextCodec;

// Shows an EntryTable to a QTableView without copying it: model row r is table row r + 1 and
// model column c is table column c + 1. The heading row 0 is the horizontal header and the
// number column 0 the vertical header, so neither can be selected, edited or scrolled away.
//
// The model is one of the table's listeners and only translates: the table's notices become
// model signals, the selection hooks and the changed state Qt signals for the window and the
// grid, and the list check's verdicts a tint and a tooltip on the cells with a problem.
//
// When the check leaves a long list unchecked after a load, the model runs its pass in slices
// from the event loop, the rows a view asks for first, and tells the view each slice's rows.
class EntryTableModel : public QAbstractTableModel, public EntryTable::Listener {
    Q_OBJECT

public:
    // `table`, `check` and `codec` must outlive the model; the codec may change between calls,
    // within a reset of the table. `check` follows `table` and was added to it before the model.
    EntryTableModel(EntryTable& table, ListCheck& check, const TextCodec& codec,
                    QObject* parent = nullptr);
    ~EntryTableModel() override;

    EntryTable& table() const { return table_; }

    // The tooltip of the path cell of table row `row`, asked for only when a tooltip is shown,
    // so a text that depends on the time is current whenever it appears.
    void setPathToolTip(std::function<QString(int row)> toolTip) {
        pathToolTip_ = std::move(toolTip);
    }

    // Marks laid over the path cells, nullptr for none; `marks` must stay until it is replaced.
    // A cell's tooltip begins with its mark's line. The list check's tint comes first.
    void setPathMarks(const PathMarks* marks);
    // The marks of the path cells of rows firstRow..lastRow (table rows) changed.
    void pathMarksChanged(int firstRow, int lastRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Model index of a table cell; invalid for the heading row and the number column.
    QModelIndex indexOfCell(int col, int row) const;

    // True while the table adds or drops rows: a current-index change the view makes on its
    // own then is not a move by the user.
    bool changingRows() const { return changingRows_ || table_.Resetting(); }

    // Checks the rows the pass has not reached yet, now (before the problems are listed).
    void finishListCheck();

signals:
    // The table's current cell moved (table coordinates); the grid follows it.
    void currentCellMoved(int col, int row);
    // The selection step has run for (col, row) (table coordinates).
    void cellSelected(int col, int row);
    // The list started or stopped differing from what was last loaded or saved.
    void changedStateChanged(bool changed);

private:
    void emitTextsChanged(int firstRow, int lastRow);
    void emitProblemsChanged(ListCheck::RowSpan span);
    void checkSlice();

    // EntryTable::Listener
    void RowCountAboutToChange(int oldCount, int newCount) override;
    void RowCountChanged(int oldCount, int newCount) override;
    void RowsChanged(int firstRow, int lastRow) override;
    void RowsShifted(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void CurrentCellChanged(int col, int row) override;
    void CellSelected(int col, int row) override;
    void TableAboutToReset() override;
    void TableReset() override;
    void ChangedStateChanged(bool changed) override;

    EntryTable& table_;
    ListCheck& check_;
    const TextCodec& codec_;
    bool changingRows_ = false;
    std::function<QString(int)> pathToolTip_;
    QTimer checkPass_;
    const PathMarks* pathMarks_ = nullptr;
};

}  // namespace lomtrak::ui
