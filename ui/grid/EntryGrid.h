#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace lomtrak::ui {

class EntryTableModel;
class TextCodec;

// The list grid StringGrid1. The entry table is the truth about the current cell: every move
// the user makes runs through EntryTable::MoveCurrentCell (selection step first), and every
// move the table makes (search, dropped rows, loads) is followed here without running it again.
//
// Event rules kept here:
// - a left press on another data cell, the keyboard and the wheel move the current cell and then
//   raise clicked(); a left press on the current cell raises clicked() and opens its editor;
// - a right press gives the grid the focus and asks for the pop-up menu, the current cell stays;
// - presses on the headings and the number column do nothing;
// - focusLeft() when the focus goes from the grid or its cell editor to another control of the
//   same window (not when another window takes it);
// - gridDoubleClicked() for a double click anywhere in the grid, its headers or the cell editor.
class EntryGrid : public QTableView {
    Q_OBJECT

public:
    explicit EntryGrid(QWidget* parent = nullptr);
    ~EntryGrid() override;

    void setEntryModel(EntryTableModel* model);

signals:
    void clicked();
    void focusLeft();
    void gridDoubleClicked();
    void popupRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows a move of the table's current cell (table coordinates) and scrolls to it.
    void followCurrentCell(int col, int row);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool ownsWidget(const QWidget* widget) const;
    // Moves the current cell as the user does: selection step, then the click notification.
    void userMoveTo(const QModelIndex& index);
    // Runs a base-class step during which a change of the view's current index is the user's.
    template <class F>
    void asUserMove(F&& step);

    EntryTableModel* entryModel_ = nullptr;
    bool following_ = false;  // the table moved the current cell; the view only follows
    bool userMove_ = false;   // a key, click or wheel of the user is moving the current cell
    bool focusWasHere_ = false;
    int wheelRemainder_ = 0;
};

// Editor of a grid cell: a line edit that refuses characters the file's encoding cannot hold,
// turns pasted line breaks into spaces and writes every change into the cell at once, so the
// table never lags behind what the user sees (undo and a double click read the table).
class CellEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CellEditorDelegate(const TextCodec& codec, EntryGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The open cell editor (nullptr when none) and the cell it edits.
    QWidget* openEditor() const { return editor_; }
    QModelIndex openEditorIndex() const { return editorIndex_; }

private:
    const TextCodec& codec_;
    EntryGrid* grid_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editorIndex_;
};

}  // namespace lomtrak::ui
