// The main window and the world outside it: the title's mark of unsaved changes, files dropped
// onto the window, and changes that other programs make to the data file.
#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

#include "ui/files/DataFileWatcher.h"
#include "ui/files/FileDrop.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui {

namespace {
constexpr int kStatusMs = 10000;
}  // namespace

void TMain::setupOutsideChanges() {
    // The mark follows the list's changed state and the text view's modified flag, and nothing
    // else: whatever changes either updates it.
    connect(model_, &EntryTableModel::changedStateChanged, this, &TMain::updateModifiedMark);
    connect(TextEdit->document(), &QTextDocument::modificationChanged, this,
            &TMain::updateModifiedMark);

    setAcceptDrops(true);
    auto* drops = new FileDropFilter(
        [this](const QString& file) { runGuarded([&] { openDroppedFile(file); }); }, this);
    installEventFilter(drops);
    // Widgets that take text drops of their own would otherwise insert the file's address.
    TextEdit->viewport()->installEventFilter(drops);
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(drops);

    fileWatcher_ = new DataFileWatcher(this);
    connect(fileWatcher_, &DataFileWatcher::changed, this, &TMain::fileChangedOutside);
}

void TMain::updateModifiedMark() { setWindowModified(hasUnsavedChanges()); }

void TMain::trackCurrentFile() {
    fileWatcher_->track(currentFile_, std::exchange(loadedStamp_, std::nullopt));
}

bool TMain::confirmOverwritingOutsideChange() {
    // A deleted file has nothing left to overwrite.
    if (!fileWatcher_->changedSinceTracked(currentFile_) || !fileWatcher_->fileExists()) {
        return true;
    }
    const QString question = QStringLiteral(
        "Soubor %1 mezitím změnil jiný program. Uložením jeho změny přepíšete. Přesto uložit?");
    return dialogs_->Message(this, Dialogs::Kind::Confirmation, question.arg(currentFile_),
                             Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

void TMain::fileChangedOutside() {
    // Never a question on top of another dialog (a file dialog, a question of a save).
    if (QApplication::activeModalWidget() != nullptr) {
        fileWatcher_->retryLater();
        return;
    }
    if (!fileWatcher_->fileExists()) {
        // The list on screen may now be the only copy left: keep it and count it as unsaved.
        fileWatcher_->acknowledge();
        if (textMode()) {
            TextEdit->document()->setModified(true);
        } else {
            table_.MarkChanged();
        }
        StatusBar1->showMessage(
            QStringLiteral("Soubor %1 smazal jiný program. Seznam zůstal, Uložit soubor vytvoří.")
                .arg(currentFile_),
            kStatusMs);
        return;
    }
    if (hasUnsavedChanges()) {
        const QString question = QStringLiteral(
            "Soubor %1 změnil jiný program. Načíst ho znovu a zahodit neuložené změny?");
        if (dialogs_->Message(this, Dialogs::Kind::Confirmation, question.arg(currentFile_),
                              Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
            fileWatcher_->acknowledge();
            StatusBar1->showMessage(
                QStringLiteral("Soubor %1 změnil jiný program. Neuložené změny zůstaly.")
                    .arg(currentFile_),
                kStatusMs);
            return;
        }
    }
    runGuarded([this] {
        reloadKeepingPlace();
        StatusBar1->showMessage(
            QStringLiteral("Soubor %1 změnil jiný program. Načteno znovu.").arg(currentFile_),
            kStatusMs);
    });
}

void TMain::reloadKeepingPlace() {
    if (textMode()) {
        const int line = TextEdit->textCursor().blockNumber();
        textView_.Load(TextEdit, currentFilePath());
        trackCurrentFile();
        const QTextBlock block =
            TextEdit->document()->findBlockByNumber(std::min(line, TextEdit->blockCount() - 1));
        QTextCursor cursor(block);
        TextEdit->setTextCursor(cursor);
        return;
    }
    const int col = table_.Col();
    const int row = table_.Row();
    NaplnStringGrid();
    if (!table_.HasDataRows()) return;
    // A row that is gone gives way to the last one. The selection step refills the edit bar
    // from the reloaded row even when that row is current already.
    const int keep = std::min(row, table_.RowCount() - 1);
    if (!table_.MoveCurrentCell(col, keep)) table_.SelectCell(col, keep);
}

}  // namespace lomtrak::ui
