// The camera history in the window "Kontrola kamer": the lines' history columns, the context
// menu of placeholder pictures and "Uložit přehled…".
#include <QAction>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "ui/cameras/CameraCheckWindow.h"
#include "ui/cameras/CameraHistoryLink.h"
#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraLinesFilter.h"
#include "ui/cameras/CameraReport.h"
#include "ui/cameras/CameraStripDelegate.h"
#include "ui/modules/CameraEngine.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui {

QPushButton* CameraCheckWindow::createHistoryParts() {
    history_ = new CameraHistoryLink(*lines_, source_.codec, this);
    view_->setItemDelegateForColumn(CameraLines::kStripColumn, new CameraStripDelegate(view_));

    markAction_ = new QAction(QStringLiteral("Označit jako zástupný obrázek"), this);
    markAction_->setObjectName(QStringLiteral("OznacitZastupny"));
    unmarkAction_ = new QAction(QStringLiteral("Zrušit označení zástupného obrázku"), this);
    unmarkAction_->setObjectName(QStringLiteral("ZrusitZastupny"));
    connect(markAction_, &QAction::triggered, this, [this] { markCurrent(true); });
    connect(unmarkAction_, &QAction::triggered, this, [this] { markCurrent(false); });
    // The menu acts on the current line: a right click makes the line under it current.
    for (QAbstractItemView* lines :
         {static_cast<QAbstractItemView*>(view_), static_cast<QAbstractItemView*>(wall_)}) {
        lines->addActions({markAction_, unmarkAction_});
        lines->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(lines->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &CameraCheckWindow::updateMarks);
    }
    connect(views_, &QStackedWidget::currentChanged, this, &CameraCheckWindow::updateMarks);
    connect(lines_, &QAbstractItemModel::dataChanged, this, &CameraCheckWindow::updateMarks);
    updateMarks();

    auto* report = new QPushButton(QStringLiteral("Uložit přehled…"), this);
    report->setObjectName(QStringLiteral("UlozitPrehled"));
    report->setAutoDefault(false);
    connect(report, &QPushButton::clicked, this, &CameraCheckWindow::saveReport);
    return report;
}

void CameraCheckWindow::useHistory(CameraHistory* history, Dialogs& dialogs,
                                   std::function<qint64()> now) {
    history_->setHistory(history, std::move(now));
    dialogs_ = &dialogs;
    updateMarks();
}

void CameraCheckWindow::readHistory() { history_->readAll(); }

void CameraCheckWindow::tell(quint64 id, const CameraOutcome& outcome) {
    history_->take(id, outcome);
}

int CameraCheckWindow::currentRow() const {
    const auto* shown = qobject_cast<const QAbstractItemView*>(views_->currentWidget());
    const QModelIndex current =
        shown != nullptr ? shown_->mapToSource(shown->currentIndex()) : QModelIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void CameraCheckWindow::updateMarks() {
    const int row = currentRow();
    const QByteArray picture = row != 0 ? history_->pictureOf(row) : QByteArray();
    const bool marked = history_->isMarked(picture);
    markAction_->setEnabled(history_->keeps() && !picture.isEmpty() && !marked);
    unmarkAction_->setEnabled(marked);
}

void CameraCheckWindow::markCurrent(bool mark) {
    const int row = currentRow();
    const QByteArray picture = row != 0 ? history_->pictureOf(row) : QByteArray();
    if (picture.isEmpty()) return;
    if (mark) {
        history_->mark(picture);
    } else {
        history_->unmark(picture);
    }
    // The line is checked again to say at once what its picture is now, keeping its verdict
    // meanwhile; other lines with it say so at their next answer. After Zastavit no request goes
    // out until Znovu.
    // A check that runs takes the mark when its answer comes.
    if (check_ && !stopped_ && !lines_->pending(row)) checkLine(row, lines_->recheck(row));
    updateMarks();
}

void CameraCheckWindow::saveReport() {
    if (dialogs_ == nullptr) return;
    QFileDialog dialog(this, QStringLiteral("Uložit přehled"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), QStringLiteral("Všechny soubory (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("kamery.csv"));
    const QString file = dialogs_->ChooseFile(&dialog);
    if (file.isEmpty()) return;
    QString error;
    if (!WriteCameraReport(file, *lines_, *history_, &error)) {
        dialogs_->Message(
            this, Dialogs::Kind::Error,
            QStringLiteral("Přehled nelze uložit do souboru %1: %2").arg(file, error));
    }
}

}  // namespace lomtrak::ui
