/*
 * Builds a small search-and-replace form and reports what the user entered, without touching any
 * data itself. A click on either replace button leaves as a signal; the receiver can then read the
 * texts, column and options through the getters and hand back a message with setResult. The
 * widgets are the only state, so the getters give what is on screen at the time of the call.
 */
#include "ui/replace/ReplaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/program/Named.h"

namespace lomtrak::ui {

ReplaceDialog::ReplaceDialog(QWidget* parent)
    : QDialog(parent),
      HledatText(Named(new QLineEdit(this), "HledatText")),
      NahraditText(Named(new QLineEdit(this), "NahraditText")),
      Sloupec(Named(new QComboBox(this), "Sloupec")),
      RozlisovatVelikost(Named(new QCheckBox(QStringLiteral("Rozlišovat velikost písmen"), this),
                               "RozlisovatVelikost")),
      CelaBunka(Named(new QCheckBox(QStringLiteral("Celá buňka"), this), "CelaBunka")),
      RegularniVyraz(
          Named(new QCheckBox(QStringLiteral("Regulární výraz"), this), "RegularniVyraz")),
      NahraditDalsi(
          Named(new QPushButton(QStringLiteral("Nahradit a najít další"), this), "NahraditDalsi")),
      NahraditVse(Named(new QPushButton(QStringLiteral("Nahradit vše"), this), "NahraditVse")),
      Zavrit(Named(new QPushButton(QStringLiteral("Zavřít"), this), "Zavrit")),
      VysledekNahrazeni(Named(new QLabel(this), "VysledekNahrazeni")) {
    setObjectName(QStringLiteral("NahraditDialog"));
    setWindowTitle(QStringLiteral("Nahradit"));
    setModal(false);
    // Puts "Všechny sloupce" in the still empty list, so index 0 exists before real headings
    // arrive.
    setHeadings({});
    VysledekNahrazeni->setWordWrap(true);
    VysledekNahrazeni->setMinimumWidth(360);

    const auto label = [this](const char* text, QWidget* buddy) {
        auto* line = new QLabel(QString::fromUtf8(text), this);
        // The buddy gets the focus when the user presses the letter marked by & in the label, such
        // as Alt+H for HledatText.
        line->setBuddy(buddy);
        return line;
    };
    auto* layout = new QGridLayout(this);
    layout->addWidget(label("&Hledat:", HledatText), 0, 0);
    layout->addWidget(HledatText, 0, 1);
    layout->addWidget(NahraditDalsi, 0, 2);
    layout->addWidget(label("Nahradit &čím:", NahraditText), 1, 0);
    layout->addWidget(NahraditText, 1, 1);
    layout->addWidget(NahraditVse, 1, 2);
    layout->addWidget(label("&Sloupec:", Sloupec), 2, 0);
    layout->addWidget(Sloupec, 2, 1);
    layout->addWidget(Zavrit, 2, 2);
    layout->addWidget(RozlisovatVelikost, 3, 0, 1, 2);
    layout->addWidget(CelaBunka, 4, 0, 1, 2);
    layout->addWidget(RegularniVyraz, 5, 0, 1, 2);
    layout->addWidget(VysledekNahrazeni, 6, 0, 1, 3);

    // Enter in a text field clicks this button.
    NahraditDalsi->setDefault(true);
    // As Najít waits for a text, so do both replaces.
    const auto enable = [this] {
        const bool any = !HledatText->text().isEmpty();
        NahraditDalsi->setEnabled(any);
        NahraditVse->setEnabled(any);
    };
    // Needed once by hand: textChanged fires only on a change, so both buttons would otherwise
    // start enabled over an empty field.
    enable();
    connect(HledatText, &QLineEdit::textChanged, this, enable);
    // Signal joined to signal: the click is passed on as the dialog's own.
    connect(NahraditDalsi, &QPushButton::clicked, this, &ReplaceDialog::replaceNext);
    connect(NahraditVse, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
    connect(Zavrit, &QPushButton::clicked, this, &QDialog::close);
}

// The selection is kept by position, not by heading text, and has to be read before clear() resets
// it.
void ReplaceDialog::setHeadings(const QStringList& headings) {
    const int chosen = Sloupec->currentIndex();
    Sloupec->clear();
    Sloupec->addItem(QStringLiteral("Všechny sloupce"));
    Sloupec->addItems(headings);
    // On the first call chosen is -1 and becomes 0. With four headings the count is 5, so a chosen
    // 3 stays 3; with none the count is 1 and it falls back to 0.
    Sloupec->setCurrentIndex(std::clamp(chosen, 0, Sloupec->count() - 1));
}

QString ReplaceDialog::findText() const { return HledatText->text(); }
QString ReplaceDialog::replacement() const { return NahraditText->text(); }
// The list index serves directly as the column number because "Všechny sloupce" takes place 0; no
// selection (-1) also counts as all.
int ReplaceDialog::column() const { return std::max(Sloupec->currentIndex(), 0); }
bool ReplaceDialog::matchCase() const { return RozlisovatVelikost->isChecked(); }
bool ReplaceDialog::wholeCell() const { return CelaBunka->isChecked(); }
bool ReplaceDialog::regularExpression() const { return RegularniVyraz->isChecked(); }

void ReplaceDialog::setResult(const QString& text) { VysledekNahrazeni->setText(text); }

QString ReplaceDialog::ResultText(int occurrences, int changedCells) {
    if (occurrences == 0) return QStringLiteral("Nic nenalezeno.");
    return QStringLiteral("Nahrazeno výskytů: %1, změněno buněk: %2.")
        .arg(occurrences)
        .arg(changedCells);
}

}  // namespace lomtrak::ui
