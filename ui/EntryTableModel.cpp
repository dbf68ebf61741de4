#include "ui/EntryTableModel.h"

#include <algorithm>

#include "ui/TextCodec.h"

namespace lomtrak::ui {

QString HeadingText(const EntryTable& table, int col) {
    // The headings are the program's own CP1250 texts, whatever encoding the file uses.
    static const TextCodec cp1250(TextCodec::Encoding::Cp1250);
    return cp1250.Decode(table.Cell(col, 0));
}

EntryTableModel::EntryTableModel(EntryTable& table, const TextCodec& codec, QObject* parent)
    : QAbstractTableModel(parent), table_(table), codec_(codec) {
    table_.SetListener(this);
}

EntryTableModel::~EntryTableModel() { table_.SetListener(nullptr); }

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EntryTable::kColumnCount - 1;
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role == Qt::ToolTipRole && index.column() + 1 == kPath && pathToolTip_) {
        return pathToolTip_(index.row() + 1);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return codec_.Decode(table_.Cell(index.column() + 1, index.row() + 1));
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    // Text the file's encoding cannot hold is refused, never stored with a substitute.
    auto bytes = codec_.Encode(value.toString());
    if (!bytes) return false;
    table_.SetCell(index.column() + 1, index.row() + 1, std::move(*bytes));
    return true;
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return HeadingText(table_, section + 1);
    }
    if (section < 0 || section >= rowCount()) return {};
    return codec_.Decode(table_.Cell(kNumber, section + 1));
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QModelIndex EntryTableModel::indexOfCell(int col, int row) const {
    if (col < kName || col >= EntryTable::kColumnCount || !table_.IsDataRow(row)) return {};
    return index(row - 1, col - 1);
}

void EntryTableModel::beginBulk() {
    beginResetModel();
    bulk_ = true;
}

void EntryTableModel::endBulk() {
    bulk_ = false;
    endResetModel();
    emit currentCellMoved(table_.Col(), table_.Row());
}

void EntryTableModel::RowCountAboutToChange(int oldCount, int newCount) {
    if (bulk_) return;
    changingRows_ = true;
    // Rows are only ever added or dropped at the end; row 0 is not a model row.
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount - 1, newCount - 2);
    } else {
        beginRemoveRows({}, newCount - 1, oldCount - 2);
    }
}

void EntryTableModel::RowCountChanged(int oldCount, int newCount) {
    if (bulk_) return;
    if (newCount > oldCount) {
        endInsertRows();
    } else {
        endRemoveRows();
    }
    changingRows_ = false;
}

void EntryTableModel::RowsChanged(int firstRow, int lastRow) {
    if (bulk_) return;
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
            emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        }
    } else {
        emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, last),
                         {Qt::DisplayRole, Qt::EditRole});
    }
    emit headerDataChanged(Qt::Vertical, firstRow - 1, lastRow - 1);
}

// The numbers stay, so the row headers are not told: that would make a long list's header
// measure its sections again.
void EntryTableModel::RowsSwapped(int a, int b) {
    if (bulk_) return;
    const int last = columnCount() - 1;
    for (const int row : {a, b}) {
        emit dataChanged(index(row - 1, 0), index(row - 1, last), {Qt::DisplayRole, Qt::EditRole});
    }
}

void EntryTableModel::CurrentCellChanged(int col, int row) {
    if (bulk_) return;  // endBulk reports the final current cell
    emit currentCellMoved(col, row);
}

void EntryTableModel::CellSelected(int col, int row) { emit cellSelected(col, row); }

}  // namespace lomtrak::ui
