/*
 * Shows the problems of a list check and turns an activated line back into the table cell it is
 * about. showLines stores each line's column and row in its item, and choose reads them from
 * there, so no separate list has to be kept in step.
 */
#include "ui/check/ListCheckWindow.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace lomtrak::ui {

namespace {
constexpr int kColRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
}  // namespace

ListCheckWindow::ListCheckWindow(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("KontrolaSeznamu"));
    setWindowTitle(QStringLiteral("Kontrola seznamu"));
    setModal(false);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->setUniformItemSizes(true);  // thousands of lines stay quick
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_);
    resize(640, 320);

    // Enter activates, and so does a double click (a single one where the style says so).
    connect(list_, &QListWidget::itemActivated, this, &ListCheckWindow::choose);
}

void ListCheckWindow::showLines(const QList<Line>& lines) {
    list_->clear();
    if (lines.isEmpty()) {
        // This item carries no cell data, so choose reads row 0 from it and emits nothing.
        list_->addItem(QStringLiteral("Seznam je v pořádku."));
    }
    for (const Line& line : lines) {
        auto* item = new QListWidgetItem(line.text);
        item->setData(kColRole, line.col);
        item->setData(kRowRole, line.row);
        list_->addItem(item);
    }
    // The list has at least one item here, so Enter works at once without a line being picked
    // first.
    list_->setCurrentRow(0);
}

void ListCheckWindow::choose(QListWidgetItem* item) {
    if (item == nullptr) return;
    const int row = item->data(kRowRole).toInt();
    if (row > 0) emit cellChosen(item->data(kColRole).toInt(), row);
}

}  // namespace lomtrak::ui
