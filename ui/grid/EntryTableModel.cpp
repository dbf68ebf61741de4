/*
 * Presents the entry table to Qt views: table row 0 supplies the column headings and the number
 * column the row headers, so the model cell at row r, column c is the table's column c + 1, row r
 * + 1. Edits go from setData() to the table, and the table's listener calls turn its changes into
 * model signals. A timer runs the list check in slices, and the methods that report changed
 * problems collect the rows with TakeChangedRows(). The two row-count callbacks must come as a
 * pair, as must the two reset callbacks, because each pair opens and closes one Qt model change.
 */
#include "ui/grid/EntryTableModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "core/problem_texts.h"
#include "ui/grid/CellTint.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {

// A warm red, apart from the camera check's violet.
QBrush ProblemTint() { return CellTint(QColor(230, 60, 30), 0.22, 0.35); }
}  // namespace

EntryTableModel::EntryTableModel(EntryTable& table, ListCheck& check, const TextCodec& codec,
                                 QObject* parent)
    : QAbstractTableModel(parent), table_(table), check_(check), codec_(codec) {
    // An interval of 0 fires on each turn of the event loop, so painting and input go on between
    // the slices.
    checkPass_.setInterval(0);
    connect(&checkPass_, &QTimer::timeout, this, &EntryTableModel::checkSlice);
    table_.AddListener(this);
}

// The table must outlive the model, since it is still called here to drop the listener.
EntryTableModel::~EntryTableModel() { table_.RemoveListener(this); }

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EntryTable::kColumnCount - 1;
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        // A row on the screen is checked ahead of the pass; what it changes for other rows
        // (a repeated name) is told with the next slice.
        check_.CheckRow(row);
    }
    if (role == Qt::BackgroundRole) {
        // A problem's tint hides the path mark's tint; with neither, the invalid QVariant leaves
        // the default background.
        if (check_.ProblemAt(col, row)) return ProblemTint();
        return col == kPath && pathMarks_ ? pathMarks_->pathTint(row) : QVariant();
    }
    if (role == Qt::ToolTipRole) {
        QStringList lines;
        if (col == kPath && pathMarks_) {
            if (QString status = pathMarks_->pathStatus(row); !status.isEmpty()) {
                lines.append(std::move(status));
            }
        }
        if (const auto problem = check_.ProblemAt(col, row)) {
            lines.append(QString::fromUtf8(DescribeProblemLine(*problem, table_)));
        }
        if (col == kPath && pathToolTip_) lines.append(pathToolTip_(row));
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return codec_.Decode(table_.Cell(col, row));
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    // Text the file's encoding cannot hold is refused, never stored with a substitute.
    auto bytes = codec_.Encode(value.toString());
    if (!bytes) return false;
    // No signal is emitted here; dataChanged comes from the listener methods below.
    table_.SetCell(index.column() + 1, index.row() + 1, std::move(*bytes));
    return true;
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return codec_.Decode(table_.Cell(section + 1, 0));
    }
    if (section < 0 || section >= rowCount()) return {};
    return codec_.Decode(table_.Cell(kNumber, section + 1));
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

void EntryTableModel::setPathMarks(const PathMarks* marks) {
    pathMarks_ = marks;
    pathMarksChanged(1, table_.RowCount() - 1);
}

void EntryTableModel::pathMarksChanged(int firstRow, int lastRow) {
    // With no data rows lastRow becomes 0, below firstRow, and nothing is emitted.
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, table_.RowCount() - 1);
    if (lastRow < firstRow) return;
    emit dataChanged(index(firstRow - 1, kPath - 1), index(lastRow - 1, kPath - 1),
                     {Qt::BackgroundRole, Qt::ToolTipRole});
}

QModelIndex EntryTableModel::indexOfCell(int col, int row) const {
    // Headings, the number column and rows outside the table give an invalid index, on which the
    // grid clears its current cell.
    if (col < kName || col >= EntryTable::kColumnCount || !table_.IsDataRow(row)) return {};
    return index(row - 1, col - 1);
}

void EntryTableModel::TableAboutToReset() { beginResetModel(); }

void EntryTableModel::TableReset() {
    check_.TakeChangedRows();  // the reset repaints everything
    endResetModel();
    if (check_.PassPending()) {
        checkPass_.start();
    } else {
        checkPass_.stop();
    }
    // Sent after endResetModel(), because the reset clears the view's current index and the grid
    // needs valid indexes to set it again.
    emit currentCellMoved(table_.Col(), table_.Row());
}

void EntryTableModel::checkSlice() {
    check_.CheckPending();
    if (!check_.PassPending()) checkPass_.stop();
    emitProblemsChanged(check_.TakeChangedRows());
}

void EntryTableModel::finishListCheck() {
    // Runs the rest of the pass at once, so no slice is left for the timer.
    check_.FinishPass();
    checkPass_.stop();
    emitProblemsChanged(check_.TakeChangedRows());
}

void EntryTableModel::ChangedStateChanged(bool changed) { emit changedStateChanged(changed); }

void EntryTableModel::RowCountAboutToChange(int oldCount, int newCount) {
    // While this is set the grid ignores changes of its current index, which Qt makes itself when
    // rows go.
    changingRows_ = true;
    // Rows are only ever added or dropped at the end; row 0 is not a model row.
    if (newCount > oldCount) {
        // From 5 to 8 table rows, rows 5 to 7 are new, which are model rows 4 to 6: oldCount - 1
        // and newCount - 2.
        beginInsertRows({}, oldCount - 1, newCount - 2);
    } else {
        beginRemoveRows({}, newCount - 1, oldCount - 2);
    }
}

void EntryTableModel::RowCountChanged(int oldCount, int newCount) {
    if (newCount > oldCount) {
        endInsertRows();
    } else {
        endRemoveRows();
    }
    changingRows_ = false;
    emitProblemsChanged(check_.TakeChangedRows());
}

void EntryTableModel::RowsChanged(int firstRow, int lastRow) {
    emitTextsChanged(firstRow, lastRow);
}

void EntryTableModel::RowsShifted(int firstRow, int lastRow, int /*by*/) {
    emitTextsChanged(firstRow, lastRow);
}

void EntryTableModel::emitTextsChanged(int firstRow, int lastRow) {
    // Usually the problems change in just the rows whose texts did: one signal tells both.
    const ListCheck::RowSpan problems = check_.TakeChangedRows();
    QList<int> roles = {Qt::DisplayRole, Qt::EditRole};
    // If only row 4 changed its text and its problems, one signal carries all four roles; with
    // problems changed in rows 4 to 9, those go out separately and first.
    if (problems.firstRow == std::max(firstRow, 1) && problems.lastRow == lastRow) {
        roles += {Qt::BackgroundRole, Qt::ToolTipRole};
    } else {
        emitProblemsChanged(problems);
    }
    // Row 0 holds the headings, which are no model cells and need the header signal; the rest of
    // the span starts at row 1.
    if (firstRow == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (lastRow == 0) return;
        firstRow = 1;
    }
    lastRow = std::min(lastRow, table_.RowCount() - 1);
    if (lastRow < firstRow) return;
    const int last = columnCount() - 1;
    if (firstRow == lastRow) {
        // One signal per cell: a view refreshes an open cell editor only for a single cell.
        for (int c = 0; c <= last; ++c) {
            const QModelIndex cell = index(firstRow - 1, c);
            emit dataChanged(cell, cell, roles);
        }
    } else {
        emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, last), roles);
    }
    // The number column is shown as row headers, which dataChanged does not reach.
    emit headerDataChanged(Qt::Vertical, firstRow - 1, lastRow - 1);
}

void EntryTableModel::emitProblemsChanged(ListCheck::RowSpan span) {
    const int first = std::max(span.firstRow, 1);
    const int last = std::min(span.lastRow, table_.RowCount() - 1);
    if (last < first) return;
    emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ToolTipRole});
}

// The numbers stay, so the row headers are not told: that would make a long list's header
// measure its sections again.
void EntryTableModel::RowsSwapped(int a, int b) {
    const ListCheck::RowSpan problems = check_.TakeChangedRows();
    const int last = columnCount() - 1;
    // One signal per row spares the rows between a and b. Each spans several columns, so the grid
    // itself rereads an open editor in that row.
    for (const int row : {a, b}) {
        emit dataChanged(index(row - 1, 0), index(row - 1, last),
                         {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
    }
    // A swap can move the last named row, and with it the rows the missing-name rule flags.
    if (problems.firstRow < std::min(a, b) || problems.lastRow > std::max(a, b)) {
        // Swapping rows 3 and 7 with problems changed in 3 to 9 sends rows 3 to 9 too.
        emitProblemsChanged(problems);
    }
}

void EntryTableModel::CurrentCellChanged(int col, int row) { emit currentCellMoved(col, row); }

void EntryTableModel::CellSelected(int col, int row) { emit cellSelected(col, row); }

}  // namespace lomtrak::ui
