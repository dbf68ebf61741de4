/*
 * Binds four line edits to the row last selected in the table. A selection decodes the row's cells
 * into the fields, and a change of a field's text, typed or set by code, is encoded and written
 * back into that row. The menu commands work on the fields and not on the table, so their results
 * reach the row by the same path.
 */
#include "ui/main/EditBar.h"

#include <QMainWindow>
#include <QToolBar>
#include <QWidget>

#include "core/entry_table.h"
#include "core/format_tool.h"
#include "ui/grid/EditField.h"
#include "ui/main/ToolBand.h"
#include "ui/program/Named.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {
constexpr int kEditBarGap = 21;
}  // namespace

EditBar::EditBar(QMainWindow* window, EntryTable& table, const TextCodec& codec)
    : QObject(window), table_(table), codec_(codec) {
    ToolBar3 = Named(window->addToolBar(QStringLiteral("ToolBar3")), "ToolBar3");
    FixBand(ToolBar3);
    auto* gap = new QWidget(ToolBar3);
    gap->setFixedSize(kEditBarGap, kBandHeight);
    ToolBar3->addWidget(gap);
    Edit5 = Named(new EditField(codec_, ToolBar3), "Edit5");
    Edit4 = Named(new EditField(codec_, ToolBar3), "Edit4");
    Edit3 = Named(new EditField(codec_, ToolBar3), "Edit3");
    Edit2 = Named(new EditField(codec_, ToolBar3), "Edit2");
    const std::pair<EditField*, int> fields[] = {
        {Edit5, 209}, {Edit4, 363}, {Edit3, 24}, {Edit2, 80}};
    for (const auto& [field, width] : fields) {
        field->setFixedSize(width, kBandHeight);
        ToolBar3->addWidget(field);
    }
    // Tab runs from Edit2 to Edit5, the reverse of the order in which the fields stand in the
    // band.
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, Edit4);
    QWidget::setTabOrder(Edit4, Edit5);
    connect(Edit5, &QLineEdit::textChanged, this, &EditBar::Edit5Change);
    connect(Edit4, &QLineEdit::textChanged, this, &EditBar::Edit4Change);
    connect(Edit3, &QLineEdit::textChanged, this, &EditBar::Edit3Change);
    connect(Edit2, &QLineEdit::textChanged, this, &EditBar::Edit2Change);
}

// The fields hold the table and the codec (a change writes into the row), so they go with the
// bar, before the window's members do.
EditBar::~EditBar() { delete ToolBar3; }

// Column 0 and numbers past the last bound column give nullptr, so callers that pass LastCol()
// must test the result. The change slots and StringGrid1SelectCell repeat this pairing and have to
// agree with it.
EditField* EditBar::fieldForColumn(int col) const {
    switch (col) {
        case kName:
            return Edit5;
        case kPath:
            return Edit4;
        case kCam:
            return Edit3;
        case kFormat:
            return Edit2;
        default:
            return nullptr;
    }
}

// setText() emits textChanged when the text differs, so filling a field also writes to the
// selected row. `row` must therefore be that row already, or one row's texts would land in
// another. The column is unused because the fields show the whole row.
void EditBar::StringGrid1SelectCell(int /*col*/, int row) {
    const auto text = [this, row](int col) { return codec_.Decode(table_.Cell(col, row)); };
    // Order matters: each field's change writes into row `row`, which the snapshot has set.
    Edit5->setText(text(kName));
    Edit4->setText(text(kPath));
    Edit3->setText(text(kCam));
    Edit2->setText(text(kFormat));
}

// Text the codec cannot encode leaves the row as it was.
void EditBar::writeEditField(int col, const QString& text) {
    auto bytes = codec_.Encode(text);
    if (bytes) table_.WriteSelectedRow(col, std::move(*bytes));
}

void EditBar::Edit5Change(const QString& text) { writeEditField(kName, text); }
void EditBar::Edit4Change(const QString& text) { writeEditField(kPath, text); }
void EditBar::Edit3Change(const QString& text) { writeEditField(kCam, text); }
void EditBar::Edit2Change(const QString& text) { writeEditField(kFormat, text); }

// The column last selected picks the field, not the keyboard focus: with column 2 selected, Edit4
// is cut even while the cursor is in Edit2. Without a field for the column nothing happens.
void EditBar::Vyjmout1Click() {
    if (EditField* field = fieldForColumn(table_.LastCol())) field->cut();
}

void EditBar::Koprovat1Click() {
    if (EditField* field = fieldForColumn(table_.LastCol())) field->copy();
}

void EditBar::Vloit1Click() {
    if (EditField* field = fieldForColumn(table_.LastCol())) field->paste();
}

void EditBar::Smazat1Click() {
    if (EditField* field = fieldForColumn(table_.LastCol())) field->deleteSelection();
}

void EditBar::Timestamp1Click() {
    Edit4->setText(Edit4->text() + codec_.Decode(TimestampMark(table_.Encoding().Text())));
}

// Appended at the end wherever the cursor stands, with no space put before it: "Hala" becomes
// "HalaKamera ".
void EditBar::Kamera1Click() { Edit5->setText(Edit5->text() + QStringLiteral("Kamera ")); }

}  // namespace lomtrak::ui
