#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/edit_history.h"

class QUndoStack;
class QUndoView;
class QWidget;

namespace lomtrak::ui {

// The main window's history of changes: the core's EditHistory, mirrored step for step in a
// QUndoStack so that Krok zpět, Krok vpřed and the window HistorieUprav (a QUndoView) walk it.
// Every move goes through the stack; the stack's commands apply the core's steps.
class HistoryKeeper : public QObject {
    Q_OBJECT

public:
    // `heading` gives a column's heading as the grid shows it, for the steps' names.
    HistoryKeeper(EntryTable& table, std::function<QString(int col)> heading,
                  QObject* parent = nullptr);
    ~HistoryKeeper() override;

    EditHistory& history() { return *history_; }
    QUndoStack* stack() const { return stack_; }

    // Krok zpět and Krok vpřed.
    void undo();
    void redo();
    // A new history from the list as it stands (Nový).
    void restart();

    // The window "Historie úprav", made on first ask, with `parent` as its owner.
    QWidget* window(QWidget* parent);

    // A step's line in the history window.
    QString text(const EditHistory::StepName& name) const;

    // The first line of the history window: the list as opened.
    static QString FirstLine();

private:
    class Step;

    std::unique_ptr<EditHistory> history_;
    std::function<QString(int)> heading_;
    QUndoStack* stack_;
    QPointer<QWidget> window_;
};

// Makes the changes of one command one step: from the first to the last of its lines.
class CommandStep {
public:
    explicit CommandStep(HistoryKeeper* keeper) : keeper_(keeper) {
        if (keeper_ != nullptr) keeper_->history().BeginCommand();
    }
    ~CommandStep() {
        if (keeper_ != nullptr) keeper_->history().EndCommand();
    }
    CommandStep(const CommandStep&) = delete;
    CommandStep& operator=(const CommandStep&) = delete;

private:
    HistoryKeeper* keeper_;
};

}  // namespace lomtrak::ui
