#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "core/entry_table.h"
#include "core/list_check.h"

namespace lomtrak::ui {

class TextCodec;

// A text of the heading row: always CP1250, the program writes it itself.
QString HeadingText(const EntryTable& table, int col);

// Shows an EntryTable to a QTableView without copying it: model row r is table row r + 1 and
// model column c is table column c + 1. The heading row 0 is the horizontal header and the
// number column 0 the vertical header, so neither can be selected, edited or scrolled away.
//
// The model is the table's listener and turns its notifications into model signals; the
// selection hooks are passed on as Qt signals for the window and the grid. It keeps the list
// check in step with every change, so a cell with a problem is tinted and tells the problem
// in its tooltip.
class EntryTableModel : public QAbstractTableModel, public EntryTable::Listener {
    Q_OBJECT

public:
    // `table` and `codec` must outlive the model; the codec may change between calls.
    EntryTableModel(EntryTable& table, const TextCodec& codec, QObject* parent = nullptr);
    ~EntryTableModel() override;

    EntryTable& table() const { return table_; }
    // The problems of the list as it stands.
    const ListCheck& check() const { return check_; }

    // The tooltip of the path cell of table row `row`, asked for only when a tooltip is shown,
    // so a text that depends on the time is current whenever it appears.
    void setPathToolTip(std::function<QString(int row)> toolTip) {
        pathToolTip_ = std::move(toolTip);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Model index of a table cell; invalid for the heading row and the number column.
    QModelIndex indexOfCell(int col, int row) const;

    // Runs `change` (for example a load) as one model reset instead of a signal per row.
    // The selection hooks still reach the window while it runs.
    template <class F>
    void resetAround(F&& change) {
        beginBulk();
        try {
            change();
        } catch (...) {
            endBulk();
            throw;
        }
        endBulk();
    }

    // True while the table adds or drops rows: a current-index change the view makes on its
    // own then is not a move by the user.
    bool changingRows() const { return changingRows_ || bulk_; }

signals:
    // The table's current cell moved (table coordinates); the grid follows it.
    void currentCellMoved(int col, int row);
    // The selection step has run for (col, row) (table coordinates).
    void cellSelected(int col, int row);

private:
    void beginBulk();
    void endBulk();
    void emitTextsChanged(int firstRow, int lastRow, ListCheck::RowSpan problems);
    void emitProblemsChanged(ListCheck::RowSpan span);

    // EntryTable::Listener
    void RowCountAboutToChange(int oldCount, int newCount) override;
    void RowCountChanged(int oldCount, int newCount) override;
    void RowsChanged(int firstRow, int lastRow) override;
    void RowsShifted(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void CurrentCellChanged(int col, int row) override;
    void CellSelected(int col, int row) override;

    EntryTable& table_;
    const TextCodec& codec_;
    ListCheck check_;
    bool changingRows_ = false;
    bool bulk_ = false;
    std::function<QString(int)> pathToolTip_;
};

}  // namespace lomtrak::ui
