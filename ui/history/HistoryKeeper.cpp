/*
 * Lets a QUndoStack and its list view walk changes that the core itself makes. The core reports
 * added, renamed, cleared and saved steps through callbacks, which keep one stack command for each
 * step. In the other direction, the stack calls a command's undo or redo, which hands the call to
 * the core. Both sides must stand at the same step, so undo and redo go through the stack.
 */
#include "ui/history/HistoryKeeper.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>
#include <QWidget>

namespace lomtrak::ui {

// One step of the core's history. Pushed when the step begins, with its changes made already:
// the stack's first redo is no change.
class HistoryKeeper::Step : public QUndoCommand {
public:
    Step(EditHistory& history, const QString& text) : QUndoCommand(text), history_(history) {}
    void undo() override { history_.Undo(); }
    void redo() override {
        if (pushed_) {
            history_.Redo();
        } else {
            pushed_ = true;
        }
    }

private:
    EditHistory& history_;
    bool pushed_ = false;
};

HistoryKeeper::HistoryKeeper(EntryTable& table, std::function<QString(int col)> heading,
                             QObject* parent)
    : QObject(parent),
      history_(std::make_unique<EditHistory>(table)),
      heading_(std::move(heading)),
      stack_(new QUndoStack(this)) {
    stack_->setObjectName(QStringLiteral("HistorieKroku"));
    EditHistory& history = *history_;
    // setClean() marks the stack's present index, and the mark survives moves: saved at step 3, an
    // undo to 2 makes the stack unclean and a redo to 3 makes it clean again without a call from
    // here.
    const auto settleClean = [this] {
        if (history_->SavedStep() == history_->CurrentStep()) {
            stack_->setClean();
        } else {
            stack_->resetClean();
        }
    };
    history.onCleared = [this, settleClean] {
        stack_->clear();
        settleClean();
    };
    // push() first drops the commands above the stack's index, so after two undos from step 5 the
    // new step must be number 4, with four commands on the stack.
    history.onAdded = [this](int step) {
        stack_->push(new Step(*history_, text(history_->Name(step))));
        Q_ASSERT(stack_->count() == step && stack_->index() == step);
    };
    // Steps count from 1 and commands from 0. command() returns a pointer to const, hence the cast
    // before setText().
    history.onRenamed = [this](int step) {
        if (step < 1 || step > stack_->count()) return;
        auto* command = const_cast<QUndoCommand*>(stack_->command(step - 1));
        const QString name = text(history_->Name(step));
        if (command->text() == name) return;
        command->setText(name);
        // The view reads the texts as it paints; a renamed step shows at the next paint.
        if (window_) {
            for (QUndoView* view : window_->findChildren<QUndoView*>()) view->viewport()->update();
        }
    };
    history.onSavedMoved = settleClean;
    settleClean();
}

HistoryKeeper::~HistoryKeeper() {
    // The stack is a child that ~QObject would delete only after the member history_ was gone, so
    // both go by hand here, the view before the stack it shows.
    delete window_;
    // The stack's commands refer to the history.
    delete stack_;
}

void HistoryKeeper::undo() {
    history_->CloseStep();
    stack_->undo();
}

void HistoryKeeper::redo() {
    history_->CloseStep();
    stack_->redo();
}

void HistoryKeeper::restart() { history_->Clear(); }

QString HistoryKeeper::FirstLine() { return QStringLiteral("Seznam při otevření"); }

// Without a heading function the column number stands in: column 2 in row 5 gives "Úprava buňky 2
// v řádku 5".
QString HistoryKeeper::text(const EditHistory::StepName& name) const {
    using Kind = EditHistory::StepName::Kind;
    switch (name.kind) {
        case Kind::kCell:
            return QStringLiteral("Úprava buňky %1 v řádku %2")
                .arg(heading_ ? heading_(name.col) : QString::number(name.col))
                .arg(name.row);
        case Kind::kInsert:
            return QStringLiteral("Přidán řádek %1").arg(name.row);
        case Kind::kDelete:
            return QStringLiteral("Odebrán řádek %1").arg(name.row);
        case Kind::kMoveUp:
            return QStringLiteral("Posunut řádek %1 nahoru").arg(name.row);
        case Kind::kMoveDown:
            return QStringLiteral("Posunut řádek %1 dolů").arg(name.row);
        case Kind::kReplace:
            return QStringLiteral("Nahrazeno výskytů: %1").arg(name.count);
        case Kind::kEdit:
            break;
    }
    return QStringLiteral("Úprava seznamu");
}

// `parent` counts only when a window is made. If that parent deletes the window, the QPointer
// turns null and the next call builds a new one.
QWidget* HistoryKeeper::window(QWidget* parent) {
    if (!window_) {
        window_ = new QWidget(parent, Qt::Tool);
        window_->setObjectName(QStringLiteral("HistorieUprav"));
        window_->setWindowTitle(QStringLiteral("Historie úprav"));
        auto* view = new QUndoView(stack_, window_);
        view->setObjectName(QStringLiteral("SeznamKroku"));
        view->setEmptyLabel(FirstLine());
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window_->resize(320, 360);
    }
    return window_;
}

}  // namespace lomtrak::ui
