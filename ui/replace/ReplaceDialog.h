#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lomtrak::ui {

// NahraditDialog: the non-modal dialog of Nahradit. It collects what to find, what to put in
// its place and how, and shows how the last replace ended; the window does the replacing.
class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReplaceDialog(QWidget* parent);

    // The four columns' headings as the grid shows them, after "Všechny sloupce".
    void setHeadings(const QStringList& headings);

    QString findText() const;
    QString replacement() const;
    // A column of the entry table (1 to 4), or 0 for all.
    int column() const;
    bool matchCase() const;
    bool wholeCell() const;
    bool regularExpression() const;

    // The line under the buttons (VysledekNahrazeni).
    void setResult(const QString& text);
    // "Nahrazeno výskytů: 37, změněno buněk: 35." or "Nic nenalezeno."
    static QString ResultText(int occurrences, int changedCells);

signals:
    void replaceNext();
    void replaceAll();

private:
    QLineEdit* HledatText;
    QLineEdit* NahraditText;
    QComboBox* Sloupec;
    QCheckBox* RozlisovatVelikost;
    QCheckBox* CelaBunka;
    QCheckBox* RegularniVyraz;
    QPushButton* NahraditDalsi;
    QPushButton* NahraditVse;
    QPushButton* Zavrit;
    QLabel* VysledekNahrazeni;
};

}  // namespace lomtrak::ui
