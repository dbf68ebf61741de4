#include "ui/files/FileSession.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "core/cell_conversion.h"
#include "core/data_file.h"
#include "core/data_folder.h"
#include "core/list_encoding.h"
#include "core/save_check.h"
#include "core/text_file.h"
#include "ui/files/DataFileWatcher.h"
#include "ui/files/FileDialogs.h"
#include "ui/files/FileDrop.h"
#include "ui/files/RecoveryKeeper.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/program/Dialogs.h"
#include "ui/program/HandlerGuard.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {
constexpr int kStatusMs = 10000;

const QString kSaveBeforeOpening =
    QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před otevřením jiného souboru?");
}  // namespace

FileSession::FileSession(const Parts& parts) : QObject(parts.window), parts_(parts) {
    // Every load of the list is one model reset (NaplnStringGrid): the file's content is known
    // from then on.
    connect(&parts_.model, &QAbstractItemModel::modelReset, this, [this] { trackCurrentFile(); });

    // The mark follows the list's changed state and the text view's modified flag, and nothing
    // else: whatever changes either updates it.
    connect(&parts_.model, &EntryTableModel::changedStateChanged, this,
            &FileSession::updateModifiedMark);

    QMainWindow* window = parts_.window;
    window->setAcceptDrops(true);
    drops_ = new FileDropFilter(
        [this](const QString& file) { parts_.guard.run([&] { openDroppedFile(file); }); }, this);
    window->installEventFilter(drops_);
    // Widgets that take text drops of their own would otherwise insert the file's address.
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) field->installEventFilter(drops_);

    fileWatcher_ = new DataFileWatcher(this);
    connect(fileWatcher_, &DataFileWatcher::changed, this, &FileSession::fileChangedOutside);

    recovery_ = new RecoveryKeeper(parts_.table, &parts_.dialogs, window, *this);
}

void FileSession::textViewMade(QPlainTextEdit* view) {
    view_ = view;
    QTextDocument* document = view->document();
    connect(document, &QTextDocument::modificationChanged, this, &FileSession::updateModifiedMark);
    view->viewport()->installEventFilter(drops_);
    connect(document, &QTextDocument::contentsChanged, recovery_, &RecoveryKeeper::textEdited);
    // Saved or reloaded: the record goes at once.
    connect(document, &QTextDocument::modificationChanged, recovery_, [this](bool modified) {
        if (!modified) recovery_->flush();
    });
}

// The record follows the table and reads the text view, which go before the window's children.
FileSession::~FileSession() { delete recovery_; }

void FileSession::start(const QString& startFile) {
    const QString workingDir = QDir::currentPath();
    dialogFolder_ = workingDir;
    currentFile_ = QFile::decodeName(
        DefaultDataFile(QFile::encodeName(QDir::toNativeSeparators(workingDir)).toStdString())
            .c_str());
    if (!startFile.isEmpty()) currentFile_ = QDir::toNativeSeparators(startFile);
    parts_.guard.run([this] {
        try {
            NaplnStringGrid();
        } catch (...) {
            // Without the file its record is all there is: it is offered first, and only when
            // it is refused does the user hear of the file.
            leftWorkOffered_ = true;
            if (!offerRecovery()) throw;
        }
    });
}

void FileSession::offerLeftWork() {
    if (std::exchange(leftWorkOffered_, true)) return;
    parts_.guard.run([this] { offerRecovery(); });
}

std::string FileSession::currentFilePath() const {
    return QFile::encodeName(currentFile_).toStdString();
}

void FileSession::NaplnStringGrid() {
    // The codec changes within the same reset, so the grid never shows the new list through
    // the old one.
    EntryTable& table = parts_.table;
    table.ResetAround([&] {
        const LoadInfo info = LoadList(table, currentFilePath());
        parts_.codec = TextCodec(TextCodec::For(table.Encoding()));
        // The file is tracked as the load read it, when the reset ends, without reading it again.
        loadedStamp_ = info.stamp;
    });
}

// ---- The text view -------------------------------------------------------------------------

bool FileSession::textMode() const { return parts_.textMode->isChecked(); }

bool FileSession::textModified() const { return view_ && view_->document()->isModified(); }

RecordedText FileSession::recordedText() const { return textView_.Recorded(text()); }

void FileSession::showTextMode(bool on) {
    if (on) {
        // Hiding the grid while it has the focus would let Qt move its current cell.
        text()->show();
        text()->setFocus();
        parts_.grid->hide();
    } else {
        parts_.grid->show();
        parts_.grid->setFocus();
        if (view_) view_->hide();
    }
    parts_.print->setVisible(on);
    parts_.textMode->setChecked(on);
    // What counts as unsaved depends on the mode.
    updateModifiedMark();
}

void FileSession::loadTextView() {
    text()->clear();
    textView_.Load(text(), currentFilePath());
    trackCurrentFile();
}

void FileSession::Textoveditor1Click() {
    if (!textMode()) {
        loadTextView();
        showTextMode(true);
    } else {
        showTextMode(false);
        text()->document()->setModified(false);
        NaplnStringGrid();
    }
}

// ---- Unsaved changes -----------------------------------------------------------------------

bool FileSession::hasUnsavedChanges() const {
    // In text mode the hidden list is reloaded from the file on the way back, so only the
    // text view's edits can be lost.
    if (textMode()) return textModified();
    return parts_.table.IsChanged();
}

void FileSession::updateModifiedMark() { parts_.window->setWindowModified(hasUnsavedChanges()); }

bool FileSession::saveOrDiscardChanges(const QString& question) {
    if (!hasUnsavedChanges()) return true;
    const Dialogs::Answer answer = parts_.dialogs.Message(
        parts_.window, Dialogs::Kind::Confirmation, question, Dialogs::Buttons::YesNoCancel);
    if (answer == Dialogs::Answer::No) return true;
    bool saved = false;
    if (answer == Dialogs::Answer::Yes) parts_.guard.run([&] { saved = saveCurrentFile(); });
    return saved;
}

bool FileSession::mayClose() {
    if (!saveOrDiscardChanges(
            QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před ukončením?"))) {
        return false;
    }
    recovery_->discard();
    return true;
}

// ---- Saving --------------------------------------------------------------------------------

bool FileSession::saveCurrentFile() {
    const std::string path = currentFilePath();
    if (!confirmOverwritingOutsideChange()) return false;
    if (textMode()) {
        const std::optional<std::string> bytes = textView_.Bytes(text());
        if (!bytes) {
            parts_.dialogs.Message(
                parts_.window, Dialogs::Kind::Warning,
                QStringLiteral("Text obsahuje znaky, které nelze uložit do souboru "
                               "%1. Soubor nebyl změněn.")
                    .arg(currentFile_));
            return false;
        }
        WriteTextFile(path, *bytes);
        text()->document()->setModified(false);
        trackCurrentFile();
        return true;
    }

    EntryTable& table = parts_.table;
    if (const int row = FirstRowLostOnSave(table); row != 0) {
        const QString question = QStringLiteral(
            "Řádek %1 nemá název. Při příštím otevření seznam skončí před ním. Přesto uložit?");
        if (parts_.dialogs.Message(parts_.window, Dialogs::Kind::Confirmation, question.arg(row),
                                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
            return false;
        }
    }
    // The bar is seen while the save runs, however it ends.
    QProgressBar* bar = parts_.progress;
    bar->reset();
    bar->show();
    const auto hideProgress = qScopeGuard([bar] { bar->hide(); });
    SaveProgress progress;
    progress.setMaximum = [bar](int maximum) { bar->setMaximum(maximum); };
    progress.setPosition = [bar](int position) { bar->setValue(position); };
    takeOnFileEncoding(SaveEntries(table, path, progress));
    table.MarkUnchanged();
    trackCurrentFile();
    return true;
}

void FileSession::takeOnFileEncoding(const FileEncoding& file) {
    EntryTable& table = parts_.table;
    const EncodingAfterSave after = ListEncodingAfterSave(table.Encoding(), file);
    if (!after.convertCells) {
        table.SetEncoding(after.encoding);  // the same text: no cell changes, the headings included
        return;
    }
    table.ResetAround([&] {
        // Cannot refuse: the save has just converted every one of these cells.
        ConvertCells(table, table.Encoding().Text(), after.encoding.Text());
        table.SetEncoding(after.encoding);
        parts_.codec = TextCodec(TextCodec::For(after.encoding));
    });
    // The undo text and the edit bar are taken again from the converted cells; the undo
    // text of before is in the old encoding and cannot come back.
    if (table.IsDataRow(table.LastRow())) table.SelectCell(table.LastCol(), table.LastRow());
}

void FileSession::Uloit1Click() { saveCurrentFile(); }

void FileSession::Uloitjako1Click() {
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

// ---- Another list --------------------------------------------------------------------------

QFileDialog* FileSession::dataFileDialog(bool forSaving) {
    QFileDialog*& dialog = forSaving ? SaveDialog1 : OpenDialog1;
    if (dialog == nullptr) {
        dialog = new QFileDialog(parts_.window);
        dialog->setObjectName(forSaving ? QStringLiteral("SaveDialog1")
                                        : QStringLiteral("OpenDialog1"));
        // Each dialog starts in the start-up folder and afterwards stays where it was left.
        SetUpDataFileDialog(dialog, forSaving, dialogFolder_);
    }
    return dialog;
}

QString FileSession::chooseDataFile(bool forSaving) {
    const QString file = parts_.dialogs.ChooseFile(dataFileDialog(forSaving));
    if (!file.isEmpty()) EnterFolderOf(file);
    return file;
}

void FileSession::Nov1Click() {
    if (parts_.dialogs.Message(parts_.window, Dialogs::Kind::Confirmation,
                               QStringLiteral("Opravdu nový seznam? Ztratíte tím neuložené změny!"),
                               Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
        return;
    }
    leftWorkOffered_ = true;
    parts_.table.MakeEmptyList();
    recovery_->restart();
    emit newListStarted();
}

// The original Open replaced a changed list without a word; every way to another file now
// asks first, as closing does.
void FileSession::Otevt1Click() {
    if (!saveOrDiscardChanges(kSaveBeforeOpening)) return;
    const QString file = chooseDataFile(false);
    if (file.isEmpty()) return;
    open(file);
}

void FileSession::openDroppedFile(const QString& file) {
    if (!saveOrDiscardChanges(kSaveBeforeOpening)) return;
    EnterFolderOf(file);
    open(file);
}

void FileSession::open(const QString& file) {
    // Another file's list replaces the start's, and with it the offer of the start's record.
    leftWorkOffered_ = true;
    currentFile_ = QDir::toNativeSeparators(file);
    if (offerRecovery()) return;
    NaplnStringGrid();
    if (!textMode()) return;
    // The text view follows the new file, so Save never writes one file's text into another.
    try {
        loadTextView();
    } catch (...) {
        showTextMode(false);
        throw;
    }
}

// ---- Changes made by other programs --------------------------------------------------------

void FileSession::trackCurrentFile() {
    fileWatcher_->track(currentFile_, std::exchange(loadedStamp_, std::nullopt));
}

const FileStamp& FileSession::trackedStamp() const { return fileWatcher_->trackedStamp(); }

bool FileSession::confirmOverwritingOutsideChange() {
    // A deleted file has nothing left to overwrite.
    if (!fileWatcher_->changedSinceTracked(currentFile_) || !fileWatcher_->fileExists()) {
        return true;
    }
    const QString question = QStringLiteral(
        "Soubor %1 mezitím změnil jiný program. Uložením jeho změny přepíšete. Přesto uložit?");
    return parts_.dialogs.Message(parts_.window, Dialogs::Kind::Confirmation,
                                  question.arg(currentFile_),
                                  Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

void FileSession::fileChangedOutside() {
    // Never a question on top of another dialog (a file dialog, a question of a save).
    if (QApplication::activeModalWidget() != nullptr) {
        fileWatcher_->retryLater();
        return;
    }
    QStatusBar* status = parts_.status;
    if (!fileWatcher_->fileExists()) {
        // The list on screen may now be the only copy left: keep it and count it as unsaved.
        fileWatcher_->acknowledge();
        if (textMode()) {
            text()->document()->setModified(true);
        } else {
            parts_.table.MarkChanged();
        }
        status->showMessage(
            QStringLiteral("Soubor %1 smazal jiný program. Seznam zůstal, Uložit soubor vytvoří.")
                .arg(currentFile_),
            kStatusMs);
        return;
    }
    if (hasUnsavedChanges()) {
        const QString question = QStringLiteral(
            "Soubor %1 změnil jiný program. Načíst ho znovu a zahodit neuložené změny?");
        if (parts_.dialogs.Message(parts_.window, Dialogs::Kind::Confirmation,
                                   question.arg(currentFile_),
                                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
            fileWatcher_->acknowledge();
            status->showMessage(
                QStringLiteral("Soubor %1 změnil jiný program. Neuložené změny zůstaly.")
                    .arg(currentFile_),
                kStatusMs);
            return;
        }
    }
    parts_.guard.run([this, status] {
        reloadKeepingPlace();
        status->showMessage(
            QStringLiteral("Soubor %1 změnil jiný program. Načteno znovu.").arg(currentFile_),
            kStatusMs);
    });
}

void FileSession::reloadKeepingPlace() {
    if (textMode()) {
        QPlainTextEdit* view = text();
        const int line = view->textCursor().blockNumber();
        textView_.Load(view, currentFilePath());
        trackCurrentFile();
        const QTextBlock block =
            view->document()->findBlockByNumber(std::min(line, view->blockCount() - 1));
        view->setTextCursor(QTextCursor(block));
        return;
    }
    EntryTable& table = parts_.table;
    const int col = table.Col();
    const int row = table.Row();
    NaplnStringGrid();
    if (!table.HasDataRows()) return;
    // A row that is gone gives way to the last one. The selection step refills the edit bar
    // from the reloaded row even when that row is current already.
    const int keep = std::min(row, table.RowCount() - 1);
    if (!table.MoveCurrentCell(col, keep)) table.SelectCell(col, keep);
}

// ---- Recovery ------------------------------------------------------------------------------

bool FileSession::offerRecovery() {
    std::optional<RecordedWork> work = recovery_->offer(currentFile_);
    if (!work) return false;
    if (work->text) {
        // The hidden list is the file's, as whenever the text view is in use.
        NaplnStringGrid();
        textView_.Restore(text(), currentFilePath(), *work->text);
        if (!textMode()) showTextMode(true);
        updateModifiedMark();
        return true;
    }
    if (textMode()) {
        showTextMode(false);
        text()->document()->setModified(false);
    }
    // A load's reset, with the recorded list in place of the file's and its text encoding.
    EntryTable& table = parts_.table;
    table.ResetAround([&] {
        FillTable(table, std::move(work->rows));
        // The headings, the program's own, are written in the encoding the list takes.
        table.SetEncoding(ListEncodingAfterRecovery(table.Encoding(), work->cellsUtf8));
        parts_.codec = TextCodec(TextCodec::For(table.Encoding()));
    });
    table.MarkChanged();
    return true;
}

}  // namespace lomtrak::ui
