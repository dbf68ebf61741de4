#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lomtrak {
class EntryTable;
}

namespace lomtrak::ui {

class Dialogs;
class HistoryKeeper;
class TextCodec;

// Runs the bodies of a window's handlers: an exception skips a body's remaining steps and its
// text is shown in an error box over `window`, and the program keeps running. A save refused
// for the file's encoding or for a character it cannot hold says that the file is as it was.
class HandlerGuard {
public:
    // The list's cells name the refused character's column; all are read when a body fails.
    HandlerGuard(QWidget* window, Dialogs& dialogs, const EntryTable& table, const TextCodec& codec)
        : window_(window), dialogs_(dialogs), table_(table), codec_(codec) {}

    // Whatever one body changes in the list becomes one step of `history` (none: no history).
    void recordStepsIn(HistoryKeeper* history) { history_ = history; }

    void run(const std::function<void()>& body) const;

    // Says that `file`, in `encoding`, cannot hold `character`, typed in row `row` of the
    // list's column `column`, and that the file is as it was.
    void tellUnwritable(const QString& file, const QString& encoding, const QString& character,
                        int row, int column) const;

private:
    QWidget* window_;
    Dialogs& dialogs_;
    const EntryTable& table_;
    const TextCodec& codec_;
    HistoryKeeper* history_ = nullptr;
};

}  // namespace lomtrak::ui
