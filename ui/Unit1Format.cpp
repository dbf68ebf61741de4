// The format panel (ToolBar2) of the main window.
#include "ui/Unit1.h"

namespace lomtrak::ui {

void TMain::setupFormatPanel() {}

void TMain::Button1Click() {}

void TMain::Button2Click() {}

void TMain::Button3Click() {}

void TMain::Button4Click() {}

}  // namespace lomtrak::ui
