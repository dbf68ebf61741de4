/*
 * Collects a search text and a case option, and leaves the searching to whoever receives the
 * find() signal. The receiver reads both values back through findText() and matchCase(), so the
 * signal carries no arguments.
 */
#include "ui/main/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/grid/EditField.h"

namespace lomtrak::ui {

FindDialog::FindDialog(const TextCodec& codec, QWidget* parent)
    : QDialog(parent),
      text_(new QLineEdit(this)),
      matchCase_(new QCheckBox(QStringLiteral("Rozlišovat velká a malá písmena"), this)),
      findNext_(new QPushButton(QStringLiteral("Najít další"), this)),
      close_(new QPushButton(QStringLiteral("Zavřít"), this)) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Najít"));
    setModal(false);
    setSizeGripEnabled(false);

    text_->setObjectName(QStringLiteral("FindText"));
    text_->setMaxLength(kMaxTextLength);
    text_->setValidator(new CodecValidator(codec, text_));
    matchCase_->setObjectName(QStringLiteral("MatchCase"));
    findNext_->setObjectName(QStringLiteral("FindNext"));
    close_->setObjectName(QStringLiteral("Close"));
    // Enter in the text field presses this button. It starts disabled here because textChanged has
    // not been emitted yet for the empty field.
    findNext_->setDefault(true);
    findNext_->setEnabled(false);

    auto* label = new QLabel(QStringLiteral("&Najít:"), this);
    label->setBuddy(text_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(findNext_, 0, 2);
    layout->addWidget(matchCase_, 1, 0, 1, 2);
    layout->addWidget(close_, 1, 2);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // As in the system's find dialog, Find Next waits for a text.
    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
    // Signal to signal: a press is passed on as find(), without the button's checked flag. Spaces
    // alone count as a text, since only an empty field disables the button.
    connect(findNext_, &QPushButton::clicked, this, &FindDialog::find);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::findText() const { return text_->text(); }

bool FindDialog::matchCase() const { return matchCase_->isChecked(); }

}  // namespace lomtrak::ui
