// "Zkontrolovat kamery" of the main window.
#include "ui/cameras/CameraCheckWindow.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"
#include "ui/modules/CameraEngine.h"
#include "ui/modules/ProgramModule.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui {

// Opens the window and checks every row; pressed again while the window is open, it starts
// the check anew. The first check loads the camera module; without it the user is told why
// and nothing opens.
void TMain::Zkontrolovatkamery1Click() {
    if (cameraEngine_ == nullptr) {
        QString error;
        if (cameraModuleFile_.isEmpty()) cameraModuleFile_ = InstalledModule("lomtrak_cameras");
        cameraEngine_ =
            LoadModule<CameraEngine>(cameraModuleFile_, QStringLiteral("camera module"), &error);
        if (cameraEngine_ == nullptr) {
            dialogs_->Message(this, Dialogs::Kind::Error, error);
            return;
        }
    }
    if (KontrolaKamer == nullptr) {
        KontrolaKamer = new CameraCheckWindow(
            {table_, *model_, codec_, formatSettings_, clock(), cameraLimits_}, *cameraEngine_, this);
        connect(KontrolaKamer, &CameraCheckWindow::cellChosen, this, &TMain::chooseCell);
    }
    KontrolaKamer->restart();
    KontrolaKamer->show();
    KontrolaKamer->raise();
    KontrolaKamer->activateWindow();
}

}  // namespace lomtrak::ui
