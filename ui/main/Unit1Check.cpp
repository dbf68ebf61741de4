// "Zkontrolovat seznam" of the main window.
#include <QList>

#include "core/atomic_file.h"
#include "core/list_check.h"
#include "core/problem_texts.h"
#include "core/unread_keys.h"
#include "core/whole_file.h"
#include "ui/check/ListCheckWindow.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui {

// Joins the problems found in the list in memory with the unread keys of its file on disk, and
// shows both in one window that is made on the first click and reused later.
void TMain::Zkontrolovatseznam1Click() {
    if (KontrolaSeznamu == nullptr) {
        KontrolaSeznamu = new ListCheckWindow(this);
        // Connected once, with the window's creation; repeating it per click would run chooseCell
        // several times for one choice.
        connect(KontrolaSeznamu, &ListCheckWindow::cellChosen, this, &TMain::chooseCell);
    }
    QList<ListCheckWindow::Line> lines;
    model_->finishListCheck();
    for (const CellProblem& problem : listCheck_.Problems()) {
        lines.append(
            {QString::fromUtf8(DescribeProblemLine(problem, table_)), problem.col, problem.row});
    }
    // The file as saved last: keys in it that a load passes over stay there untouched.
    const FileContent file = ReadWholeFile(files_->currentFilePath());
    // With any other status the window still shows the list's own problems.
    if (file.status == FileContent::Status::kRead) {
        for (const UnreadKey& key : UnreadEntryKeys(file.bytes)) {
            // Such a key has no cell in the list, hence column and row 0.
            lines.append({QString::fromUtf8(DescribeUnreadKeyLine(key)), 0, 0});
        }
    }
    KontrolaSeznamu->showLines(lines);
    KontrolaSeznamu->show();
    KontrolaSeznamu->raise();
    KontrolaSeznamu->activateWindow();
}

}  // namespace lomtrak::ui
