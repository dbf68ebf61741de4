// "Zkontrolovat kamery" of the main window.
#include "ui/CameraCheckWindow.h"
#include "ui/EntryTableModel.h"
#include "ui/Unit1.h"

namespace lomtrak::ui {

// Opens the window and checks every row; pressed again while the window is open, it starts
// the check anew.
void TMain::Zkontrolovatkamery1Click() {
    if (KontrolaKamer == nullptr) {
        KontrolaKamer =
            new CameraCheckWindow({table_, *model_, codec_, formatSettings_, clock_}, this);
        connect(KontrolaKamer, &CameraCheckWindow::cellChosen, this, [this](int col, int row) {
            // As a click in the grid would: selection step when the cell changes, then the
            // click that sets GridClicked.
            if (!table_.IsDataRow(row)) return;
            table_.MoveCurrentCell(col, row);
            StringGrid1Click();
        });
    }
    KontrolaKamer->restart();
    KontrolaKamer->show();
    KontrolaKamer->raise();
    KontrolaKamer->activateWindow();
}

}  // namespace lomtrak::ui
