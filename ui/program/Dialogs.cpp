#include "ui/program/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lomtrak::ui {

namespace {
QString TitleOf(Dialogs::Kind kind) {
    switch (kind) {
        case Dialogs::Kind::Warning:
            return QStringLiteral("Warning");
        case Dialogs::Kind::Information:
            return QStringLiteral("Information");
        case Dialogs::Kind::Confirmation:
            return QStringLiteral("Confirm");
        case Dialogs::Kind::Plain:
        case Dialogs::Kind::Error:
            break;
    }
    return QStringLiteral("Lomtrak");
}

QMessageBox::Icon IconOf(Dialogs::Kind kind) {
    switch (kind) {
        case Dialogs::Kind::Warning:
            return QMessageBox::Warning;
        case Dialogs::Kind::Information:
            return QMessageBox::Information;
        case Dialogs::Kind::Confirmation:
            return QMessageBox::Question;
        case Dialogs::Kind::Error:
            return QMessageBox::Critical;
        case Dialogs::Kind::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

Dialogs::Answer QtDialogs::ShowMessage(QWidget* parent, Kind kind, const QString& text,
                                       Buttons buttons) {
    QMessageBox box(IconOf(kind), TitleOf(kind), text, QMessageBox::NoButton, parent);
    QAbstractButton* ok = nullptr;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    if (buttons == Buttons::Ok) {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    } else {
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        // Enter answers Yes; Qt's focus chain would pick it too, this makes it a promise.
        box.setDefaultButton(
            static_cast<QPushButton*>(buttons == Buttons::YesNoDefaultNo ? no : yes));
        if (buttons == Buttons::YesNoCancel) {
            box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        }
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked != nullptr && clicked == ok) return Answer::Ok;
    if (clicked != nullptr && clicked == yes) return Answer::Yes;
    if (clicked != nullptr && clicked == no) return Answer::No;
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

QString QtDialogs::ChooseFile(QFileDialog* dialog) {
    // An accepted dialog without a selection gives the same empty text as a cancelled one; of
    // several selected files only the first is returned.
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

int QtDialogs::Run(QDialog* dialog) { return dialog->exec(); }

}  // namespace lomtrak::ui
