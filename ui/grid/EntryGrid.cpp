#include "ui/grid/EntryGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <algorithm>

#include "ui/grid/CellPainting.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/grid/GridHeader.h"

namespace lomtrak::ui {

namespace {
constexpr int kNumberColumnWidth = 30;
constexpr int kColumnWidths[] = {208, 364, 22, 78};
constexpr int kRowHeight = 16;
constexpr int kWheelStep = 120;  // one notch of a mouse wheel
}  // namespace

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setContextMenuPolicy(Qt::PreventContextMenu);

    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(4);
    columns->setStretchLastSection(false);

    // Uniform fixed rows keep a list of 100,000 entries as quick as a short one.
    QHeaderView* rows = verticalHeader();
    rows->setSectionsClickable(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(std::max(kRowHeight, fontMetrics().height() + 2));
    rows->setFixedWidth(kNumberColumnWidth);
    rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    columns->viewport()->installEventFilter(this);
    rows->viewport()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &EntryGrid::onFocusChanged);
}

// Destroying the grid moves the focus; its handler must not run on a half-destroyed grid.
EntryGrid::~EntryGrid() { disconnect(qApp, nullptr, this, nullptr); }

void EntryGrid::setEntryModel(EntryTableModel* model) {
    entryModel_ = model;
    setModel(model);
    for (int c = 0; c < 4; ++c) setColumnWidth(c, kColumnWidths[c]);
    connect(model, &EntryTableModel::currentCellMoved, this, &EntryGrid::followCurrentCell);
    // The view starts without a current index; show the table's.
    followCurrentCell(model->table().Col(), model->table().Row());
}

void EntryGrid::followCurrentCell(int col, int row) {
    if (entryModel_ == nullptr) return;
    const QModelIndex index = entryModel_->indexOfCell(col, row);
    {
        const QScopedValueRollback following(following_, true);
        if (!index.isValid()) {
            selectionModel()->clearCurrentIndex();
            selectionModel()->clearSelection();
        } else if (index != currentIndex()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    if (index.isValid()) scrollTo(index);
}

template <class F>
void EntryGrid::asUserMove(F&& step) {
    const QScopedValueRollback userMove(userMove_, true);
    step();
}

void EntryGrid::userMoveTo(const QModelIndex& index) {
    if (!index.isValid() || entryModel_ == nullptr) return;
    entryModel_->table().MoveCurrentCell(index.column() + 1, index.row() + 1);
    emit clicked();
}

void EntryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || entryModel_ == nullptr || entryModel_->changingRows()) return;
    if (userMove_) {
        userMoveTo(current);
        return;
    }
    // Nothing else may move the current cell: put the view back where the table has it.
    const EntryTable& table = entryModel_->table();
    if (current != entryModel_->indexOfCell(table.Col(), table.Row())) {
        followCurrentCell(table.Col(), table.Row());
    }
}

void EntryGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        emit popupRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (index == currentIndex()) {
        QTableView::mousePressEvent(event);
        emit clicked();
        edit(index, QAbstractItemView::AllEditTriggers, event);
        return;
    }
    asUserMove([&] { QTableView::mousePressEvent(event); });
}

void EntryGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging widens the selected range; the current cell stays where the press put it.
    if (!(event->buttons() & Qt::LeftButton) || state() == QAbstractItemView::EditingState) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && currentIndex().isValid()) {
        selectionModel()->select(QItemSelection(currentIndex(), index),
                                 QItemSelectionModel::ClearAndSelect);
    }
}

void EntryGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit gridDoubleClicked();
}

void EntryGrid::keyPressEvent(QKeyEvent* event) {
    asUserMove([&] { QTableView::keyPressEvent(event); });
}

void EntryGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Shift+Tab in the editor move to the next cell: a keyboard move.
    asUserMove([&] { QTableView::closeEditor(editor, hint); });
}

void EntryGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // Qt refreshes an open editor only for a one-cell change; rows shifted by an insert or a
    // delete must reach it too, or closing it would write the old text into the moved row.
    auto* delegate = qobject_cast<CellEditorDelegate*>(itemDelegate());
    if (delegate == nullptr || delegate->openEditor() == nullptr || topLeft == bottomRight) return;
    // A change of tint or tooltip leaves the editor's text alone.
    if (!roles.isEmpty() && !roles.contains(Qt::EditRole)) return;
    const QModelIndex index = delegate->openEditorIndex();
    if (index.isValid() && index.row() >= topLeft.row() && index.row() <= bottomRight.row() &&
        index.column() >= topLeft.column() && index.column() <= bottomRight.column()) {
        delegate->setEditorData(delegate->openEditor(), index);
    }
}

void EntryGrid::wheelEvent(QWheelEvent* event) {
    // Like the keyboard, each notch of the wheel moves the current cell one row.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / kWheelStep;
    wheelRemainder_ -= notches * kWheelStep;
    event->accept();
    if (notches == 0 || entryModel_ == nullptr) return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const int row = std::clamp(current.row() - notches, 0, model()->rowCount() - 1);
    if (row == current.row()) return;
    asUserMove([&] {
        selectionModel()->setCurrentIndex(model()->index(row, current.column()),
                                          QItemSelectionModel::ClearAndSelect);
    });
    scrollTo(currentIndex());
}

bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) emit gridDoubleClicked();
    return QTableView::eventFilter(watched, event);
}

bool EntryGrid::ownsWidget(const QWidget* widget) const {
    return widget != nullptr && (widget == this || isAncestorOf(widget));
}

void EntryGrid::onFocusChanged(QWidget* /*old*/, QWidget* now) {
    // Only moves inside this window count; the window remembers its focus while another
    // window (find dialog, message box, preview) is active.
    if (now == nullptr || now->window() != window()) return;
    const bool here = ownsWidget(now);
    if (focusWasHere_ && !here) emit focusLeft();
    focusWasHere_ = here;
}

CellEditorDelegate::CellEditorDelegate(const TextCodec& codec, EntryGrid* grid)
    : QStyledItemDelegate(grid), codec_(codec), grid_(grid) {}

void CellEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    PaintPlainCell(painter, cell);
}

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                          const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor_ = editor;
    editorIndex_ = index;
    editor->setFrame(false);
    editor->setValidator(new CodecValidator(codec_, editor));
    editor->installEventFilter(grid_);
    auto* self = const_cast<CellEditorDelegate*>(this);
    connect(editor, &QLineEdit::textEdited, self,
            [self, editor] { emit self->commitData(editor); });
    return editor;
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The editor writes through on every key; do not move the cursor for its own echo.
    if (line->text() != text) line->setText(text);
}

void CellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    model->setData(index, line->text(), Qt::EditRole);
}

}  // namespace lomtrak::ui
