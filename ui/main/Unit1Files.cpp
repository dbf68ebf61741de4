// File commands of the main window and its text view.
#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTextDocument>

#include "core/cell_conversion.h"
#include "core/data_file.h"
#include "core/save_check.h"
#include "core/text_file.h"
#include "ui/files/DataFileWatcher.h"
#include "ui/files/FileDialogs.h"
#include "ui/files/RecoveryKeeper.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/main/Unit1.h"
#include "ui/modules/PrintEngine.h"
#include "ui/modules/ProgramModule.h"

namespace lomtrak::ui {

void TMain::setupFileCommands() {
    // Every load of the list is one model reset (NaplnStringGrid): the file's content is known
    // from then on.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { trackCurrentFile(); });
}

bool TMain::textMode() const { return Textoveditor1->isChecked(); }

bool TMain::hasUnsavedChanges() const {
    // In text mode the hidden list is reloaded from the file on the way back, so only the
    // text view's edits can be lost.
    if (textMode()) return TextEdit->document()->isModified();
    return table_.IsChanged();
}

QFileDialog* TMain::dataFileDialog(bool forSaving) {
    QFileDialog*& dialog = forSaving ? SaveDialog1 : OpenDialog1;
    if (dialog == nullptr) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(forSaving ? QStringLiteral("SaveDialog1")
                                        : QStringLiteral("OpenDialog1"));
        // Each dialog starts in the start-up folder and afterwards stays where it was left.
        SetUpDataFileDialog(dialog, forSaving, dialogFolder_);
    }
    return dialog;
}

QString TMain::chooseDataFile(bool forSaving) {
    const QString file = dialogs_->ChooseFile(dataFileDialog(forSaving));
    if (!file.isEmpty()) EnterFolderOf(file);
    return file;
}

void TMain::showTextMode(bool on) {
    if (on) {
        // Hiding the grid while it has the focus would let Qt move its current cell.
        TextEdit->show();
        TextEdit->setFocus();
        StringGrid1->hide();
    } else {
        StringGrid1->show();
        StringGrid1->setFocus();
        TextEdit->hide();
    }
    Tisk1->setVisible(on);
    Textoveditor1->setChecked(on);
    // What counts as unsaved depends on the mode.
    updateModifiedMark();
}

bool TMain::saveCurrentFile() {
    const std::string path = currentFilePath();
    if (!confirmOverwritingOutsideChange()) return false;
    if (textMode()) {
        const std::optional<std::string> bytes = textView_.Bytes(TextEdit);
        if (!bytes) {
            dialogs_->Message(this, Dialogs::Kind::Warning,
                              QStringLiteral("Text obsahuje znaky, které nelze uložit do souboru "
                                             "%1. Soubor nebyl změněn.")
                                  .arg(currentFile_));
            return false;
        }
        WriteTextFile(path, *bytes);
        TextEdit->document()->setModified(false);
        trackCurrentFile();
        return true;
    }

    if (const int row = FirstRowLostOnSave(table_); row != 0) {
        const QString question = QStringLiteral(
            "Řádek %1 nemá název. Při příštím otevření seznam skončí před ním. Přesto uložit?");
        if (dialogs_->Message(this, Dialogs::Kind::Confirmation, question.arg(row),
                              Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
            return false;
        }
    }
    // The bar is seen while the save runs, however it ends.
    ProgressBar1->reset();
    ProgressBar1->show();
    const auto hideProgress = qScopeGuard([this] { ProgressBar1->hide(); });
    SaveProgress progress;
    progress.setMaximum = [this](int maximum) { ProgressBar1->setMaximum(maximum); };
    progress.setPosition = [this](int position) { ProgressBar1->setValue(position); };
    takeOnFileEncoding(SaveEntries(table_, path, progress));
    table_.MarkUnchanged();
    trackCurrentFile();
    return true;
}

void TMain::takeOnFileEncoding(const FileEncoding& file) {
    const TextEncoding cells = table_.Encoding().Text();
    if (file.Text() == cells) {
        table_.SetEncoding(file);  // the same text: no cell changes, the headings included
        return;
    }
    table_.ResetAround([&] {
        // Cannot refuse: the save has just converted every one of these cells.
        ConvertCells(table_, cells, file.Text());
        table_.SetEncoding(file);
        codec_ = TextCodec(TextCodec::For(file));
    });
    // The undo text and the edit bar are taken again from the converted cells; the undo
    // text of before is in the old encoding and cannot come back.
    if (table_.IsDataRow(table_.LastRow())) table_.SelectCell(table_.LastCol(), table_.LastRow());
}

void TMain::Textoveditor1Click() {
    if (!textMode()) {
        TextEdit->clear();
        textView_.Load(TextEdit, currentFilePath());
        trackCurrentFile();
        showTextMode(true);
    } else {
        showTextMode(false);
        TextEdit->document()->setModified(false);
        NaplnStringGrid();
    }
}

void TMain::Konec1Click() { close(); }

void TMain::Nov1Click() {
    if (dialogs_->Message(this, Dialogs::Kind::Confirmation,
                          QStringLiteral("Opravdu nový seznam? Ztratíte tím neuložené změny!"),
                          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
        return;
    }
    table_.MakeEmptyList();
    recovery_->restart();
    history_->restart();
}

bool TMain::saveOrDiscardChanges(const QString& question) {
    if (!hasUnsavedChanges()) return true;
    const Dialogs::Answer answer = dialogs_->Message(this, Dialogs::Kind::Confirmation, question,
                                                     Dialogs::Buttons::YesNoCancel);
    if (answer == Dialogs::Answer::No) return true;
    bool saved = false;
    if (answer == Dialogs::Answer::Yes) runGuarded([&] { saved = saveCurrentFile(); });
    return saved;
}

namespace {
const QString kSaveBeforeOpening =
    QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před otevřením jiného souboru?");
}  // namespace

// The original Open replaced a changed list without a word; every way to another file now
// asks first, as closing does.
void TMain::Otevt1Click() {
    if (!saveOrDiscardChanges(kSaveBeforeOpening)) return;
    const QString file = chooseDataFile(false);
    if (file.isEmpty()) return;
    openChosenFile(file);
}

void TMain::openDroppedFile(const QString& file) {
    if (!saveOrDiscardChanges(kSaveBeforeOpening)) return;
    EnterFolderOf(file);
    openChosenFile(file);
}

void TMain::openChosenFile(const QString& file) {
    currentFile_ = QDir::toNativeSeparators(file);
    if (offerRecovery()) return;
    NaplnStringGrid();
    if (!textMode()) return;
    // The text view follows the new file, so Save never writes one file's text into another.
    try {
        TextEdit->clear();
        textView_.Load(TextEdit, currentFilePath());
        trackCurrentFile();
    } catch (...) {
        showTextMode(false);
        throw;
    }
}

void TMain::Uloit1Click() { saveCurrentFile(); }

void TMain::Uloitjako1Click() {
    const QString file = chooseDataFile(true);
    if (file.isEmpty()) return;
    // The window moves to the chosen file only once that file holds the list (or the text);
    // a refused or declined save leaves it with the file it had.
    const QString previous = currentFile_;
    currentFile_ = QDir::toNativeSeparators(file);
    bool saved = false;
    try {
        saved = saveCurrentFile();
    } catch (...) {
        currentFile_ = previous;
        throw;
    }
    if (!saved) currentFile_ = previous;
}

// The first print loads the print module; without it the user is told why.
void TMain::Tisk1Click() {
    if (printEngine_ == nullptr) {
        QString error;
        printEngine_ = LoadModule<PrintEngine>(InstalledModule("lomtrak_print"),
                                               QStringLiteral("print module"), &error);
        if (printEngine_ == nullptr) {
            dialogs_->Message(this, Dialogs::Kind::Error, error);
            return;
        }
    }
    printEngine_->Print(TextEdit, this, [this](QDialog* dialog) { return dialogs_->Run(dialog); });
}

void TMain::closeEvent(QCloseEvent* event) {
    if (saveOrDiscardChanges(
            QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před ukončením?"))) {
        recovery_->discard();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace lomtrak::ui
