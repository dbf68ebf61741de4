// The main window's history of changes (Krok zpět, Krok vpřed, Historie úprav) and Nahradit.
#include <QUndoStack>
#include <QWidget>
#include <memory>

#include "core/text_replace.h"
#include "ui/files/FileSession.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/main/Unit1.h"
#include "ui/replace/RegexMatcher.h"
#include "ui/replace/ReplaceDialog.h"

namespace lomtrak::ui {

void TMain::setupHistory() {
    history_ = new HistoryKeeper(
        table_, [this](int col) { return codec_.Decode(table_.Cell(col, 0)); }, this);
    guard_.recordStepsIn(history_);
    // Nový empties the list without a load's reset.
    connect(files_, &FileSession::newListStarted, history_, &HistoryKeeper::restart);
    const QUndoStack* stack = history_->stack();
    Krokzpt1->setEnabled(stack->canUndo());
    Krokvped1->setEnabled(stack->canRedo());
    connect(stack, &QUndoStack::canUndoChanged, Krokzpt1, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, Krokvped1, &QAction::setEnabled);
}

// The text view's edits are its own: the hidden list is read again from the file when the
// view closes, so stepping or replacing in it would change nothing the user keeps.
void TMain::Krokzpt1Click() {
    if (!files_->textMode()) history_->undo();
}

void TMain::Krokvped1Click() {
    if (!files_->textMode()) history_->redo();
}

void TMain::Historieprav1Click() {
    QWidget* window = history_->window(this);
    window->show();
    window->raise();
    window->activateWindow();
}

void TMain::Nahradit1Click() {
    if (!NahraditDialog1) {
        NahraditDialog1 = new ReplaceDialog(this);
        connect(NahraditDialog1, &ReplaceDialog::replaceNext, this,
                [this] { runGuarded([this] { NahraditDalsiClick(); }); });
        connect(NahraditDialog1, &ReplaceDialog::replaceAll, this,
                [this] { runGuarded([this] { NahraditVseClick(); }); });
    }
    QStringList headings;
    for (int col = kName; col <= kFormat; ++col) headings << codec_.Decode(table_.Cell(col, 0));
    NahraditDialog1->setHeadings(headings);
    NahraditDialog1->show();
    NahraditDialog1->raise();
    NahraditDialog1->activateWindow();
}

namespace {

// The dialog's choices as the core's rule, with the matcher it refers to.
struct ReplaceChoice {
    std::unique_ptr<TextMatcher> matcher;
    ReplaceRule rule;
    QString error;
};

ReplaceChoice ChoiceOf(const ReplaceDialog& dialog) {
    ReplaceChoice choice;
    if (dialog.regularExpression()) {
        auto matcher = std::make_unique<RegexMatcher>(dialog.findText(), dialog.matchCase());
        choice.error = matcher->error();
        choice.matcher = std::move(matcher);
        choice.rule.groups = true;
    } else {
        choice.matcher =
            std::make_unique<PlainMatcher>(dialog.findText().toStdU32String(), dialog.matchCase());
    }
    choice.rule.matcher = choice.matcher.get();
    choice.rule.replacement = dialog.replacement().toStdU32String();
    choice.rule.wholeCell = dialog.wholeCell();
    choice.rule.column = dialog.column();
    return choice;
}

}  // namespace

bool TMain::applyReplace(const ReplacePlan& plan) {
    ApplyReplace(table_, plan);
    return reportReplace(plan);
}

bool TMain::reportReplace(const ReplacePlan& plan) {
    if (plan.Refused()) {
        // Worded as Uložit jako words it: the list cannot hold what the user typed.
        const char32_t character = plan.unwritable;
        guard_.tellUnwritable(
            files_->currentFile(),
            QString::fromLatin1(table_.Encoding().name.data(), table_.Encoding().name.size()),
            QString::fromUcs4(&character, 1), plan.unwritableRow, plan.unwritableCol);
        NahraditDialog1->setResult(QString());
        return false;
    }
    if (plan.ChangedCells() > 0) {
        history_->history().NameStep({EditHistory::StepName::kReplace, 0, 0, plan.occurrences});
    }
    NahraditDialog1->setResult(ReplaceDialog::ResultText(plan.occurrences, plan.ChangedCells()));
    return true;
}

void TMain::NahraditVseClick() {
    if (files_->textMode()) return;
    const ReplaceChoice choice = ChoiceOf(*NahraditDialog1);
    if (!choice.error.isEmpty()) return NahraditDialog1->setResult(choice.error);
    if (!reportReplace(ReplaceAll(table_, choice.rule))) return;
    // The edit bar shows the selected row as it now is, so that typing there goes on from it.
    if (table_.IsDataRow(table_.LastRow())) table_.SelectCell(table_.LastCol(), table_.LastRow());
}

// From the current cell on, as Najít goes: the first cell with a match is replaced and the
// next one becomes current.
void TMain::NahraditDalsiClick() {
    if (files_->textMode()) return;
    const ReplaceChoice choice = ChoiceOf(*NahraditDialog1);
    if (!choice.error.isEmpty()) return NahraditDialog1->setResult(choice.error);
    const auto cell = FindMatchingCell(table_, choice.rule, table_.Col(), table_.Row(), true);
    if (!cell) return NahraditDialog1->setResult(ReplaceDialog::ResultText(0, 0));
    const auto [col, row] = *cell;
    if (!applyReplace(PlanReplaceCell(table_, choice.rule, col, row))) return;
    const auto next = FindMatchingCell(table_, choice.rule, col, row, false);
    const auto [nextCol, nextRow] = next.value_or(std::pair(col, row));
    if (table_.MoveCurrentCell(nextCol, nextRow)) {
        table_.SetGridClicked(true);
    } else {
        table_.SelectCell(nextCol, nextRow);
    }
}

}  // namespace lomtrak::ui
