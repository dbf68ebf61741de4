// The main window and its recovery record: what it feeds the record and how a recovered piece
// of work takes the place of the file.
#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/recovery_record.h"
#include "ui/files/DataFileWatcher.h"
#include "ui/files/RecoveryKeeper.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui {

void TMain::setupRecovery() {
    RecoveryKeeper::Source source;
    source.file = [this] { return currentFile_; };
    source.textMode = [this] { return textMode(); };
    source.textModified = [this] { return TextEdit->document()->isModified(); };
    source.text = [this] { return textView_.Recorded(TextEdit); };
    source.cellsUtf8 = [this] { return table_.Encoding().TextIsUtf8(); };
    source.fileStamp = [this] { return fileWatcher_->trackedStamp(); };
    recovery_ = new RecoveryKeeper(table_, dialogs_, this, std::move(source));

    QTextDocument* document = TextEdit->document();
    connect(document, &QTextDocument::contentsChanged, recovery_, &RecoveryKeeper::textEdited);
    // Saved or reloaded: the record goes at once.
    connect(document, &QTextDocument::modificationChanged, recovery_, [this](bool modified) {
        if (!modified) recovery_->flush();
    });
}

bool TMain::offerRecovery() {
    std::optional<RecordedWork> work = recovery_->offer(currentFile_);
    if (!work) return false;
    if (work->text) {
        // The hidden list is the file's, as whenever the text view is in use.
        NaplnStringGrid();
        textView_.Restore(TextEdit, currentFilePath(), *work->text);
        if (!textMode()) showTextMode(true);
        updateModifiedMark();
        return true;
    }
    if (textMode()) {
        showTextMode(false);
        TextEdit->document()->setModified(false);
    }
    // A load's reset, with the recorded list in place of the file's and its text encoding.
    table_.ResetAround([&] {
        FillTable(table_, std::move(work->rows));
        // The list takes on the recorded cells' encoding (a file that is there keeps its own
        // when saved into), and the headings, the program's own, are written in it.
        if (table_.Encoding().TextIsUtf8() != work->cellsUtf8) {
            table_.SetEncoding(work->cellsUtf8 ? DetectEncoding("\xEF\xBB\xBF") : FileEncoding{});
        } else {
            table_.WriteHeadings();
        }
        codec_ = TextCodec(TextCodec::For(table_.Encoding()));
    });
    table_.MarkChanged();
    return true;
}

}  // namespace lomtrak::ui
