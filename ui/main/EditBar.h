#pragma once

#include <QObject>
#include <QString>

class QMainWindow;
class QToolBar;

namespace lomtrak {
class EntryTable;
}

namespace lomtrak::ui {

class EditField;
class TextCodec;

// The edit bar ToolBar3 of the main window: Edit5, Edit4, Edit3 and Edit2 show the name, path,
// Cam and format of the row last selected, and each field writes its whole text into that row
// (LastRow) as it changes. The fields take only what the list's encoding can store.
class EditBar : public QObject {
    Q_OBJECT
public:
    // Adds the band to `window`'s tool bar area, below the bands already there.
    EditBar(QMainWindow* window, EntryTable& table, const TextCodec& codec);
    ~EditBar() override;

    QToolBar* band() const { return ToolBar3; }
    // The field bound to a table column (1 -> Edit5 ... 4 -> Edit2), nullptr for 0.
    EditField* fieldForColumn(int col) const;

public slots:
    // "Úpravy" on the field of the column last selected (LastCol).
    void Vyjmout1Click();
    void Koprovat1Click();
    void Vloit1Click();
    void Smazat1Click();
    // "Vložit" > "Timestamp" and "Text" > "Kamera": appended to the path and the name field.
    void Timestamp1Click();
    void Kamera1Click();

    // Selection event: the table has taken its snapshot of (col, row); fill the fields.
    void StringGrid1SelectCell(int col, int row);

private slots:
    void Edit5Change(const QString& text);
    void Edit4Change(const QString& text);
    void Edit3Change(const QString& text);
    void Edit2Change(const QString& text);

private:
    void writeEditField(int col, const QString& text);

    EntryTable& table_;
    const TextCodec& codec_;
    QToolBar* ToolBar3 = nullptr;
    EditField* Edit2 = nullptr;
    EditField* Edit3 = nullptr;
    EditField* Edit4 = nullptr;
    EditField* Edit5 = nullptr;
};

}  // namespace lomtrak::ui
