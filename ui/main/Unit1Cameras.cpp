// "Zkontrolovat kamery" and "Vymazat historii kamer" of the main window.
#include <QStandardPaths>

#include "ui/cameras/CameraCheckWindow.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"
#include "ui/modules/CameraEngine.h"
#include "ui/modules/CameraHistory.h"
#include "ui/modules/ProgramModule.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui {

// The first camera command loads the camera module; without it the user is told why.
bool TMain::loadCameraEngine() {
    if (cameraEngine_ != nullptr) return true;
    QString error;
    if (cameraModuleFile_.isEmpty()) cameraModuleFile_ = InstalledModule("lomtrak_cameras");
    cameraEngine_ =
        LoadModule<CameraEngine>(cameraModuleFile_, QStringLiteral("camera module"), &error);
    if (cameraEngine_ == nullptr) {
        dialogs_->Message(this, Dialogs::Kind::Error, error);
        return false;
    }
    return true;
}

CameraHistory* TMain::cameraHistory() {
    if (!cameraHistoryOpened_ && cameraEngine_ != nullptr) {
        cameraHistoryOpened_ = true;
        CameraHistoryOptions options;
        options.folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // The history tells its troubles later, from the event loop.
        options.problem = [this](const QString& message) {
            dialogs_->Message(this, Dialogs::Kind::Warning, message);
        };
        cameraHistory_ = cameraEngine_->OpenHistory(std::move(options));
    }
    return cameraHistory_.get();
}

// Opens the window and checks every row; pressed again while the window is open, it starts
// the check anew.
void TMain::Zkontrolovatkamery1Click() {
    if (!loadCameraEngine()) return;
    if (KontrolaKamer == nullptr) {
        KontrolaKamer = new CameraCheckWindow(
            {table_, *model_, codec_, formatSettings_, clock(), cameraLimits_}, *cameraEngine_,
            this);
        KontrolaKamer->useHistory(cameraHistory(), *dialogs_, {});
        connect(KontrolaKamer, &CameraCheckWindow::cellChosen, this, &TMain::chooseCell);
    }
    KontrolaKamer->restart();
    KontrolaKamer->show();
    KontrolaKamer->raise();
    KontrolaKamer->activateWindow();
}

// Empties the history of every camera; the placeholder marks stay.
void TMain::Vymazathistoriikamer1Click() {
    if (dialogs_->Message(this, Dialogs::Kind::Confirmation,
                          QStringLiteral("Vymazat historii všech kamer?"),
                          Dialogs::Buttons::YesNoDefaultNo) != Dialogs::Answer::Yes) {
        return;
    }
    if (!loadCameraEngine()) return;
    CameraHistory* history = cameraHistory();
    if (history == nullptr) return;
    history->clear();
    if (KontrolaKamer != nullptr) KontrolaKamer->readHistory();
}

}  // namespace lomtrak::ui
