// File commands of the main window and its text view.
#include <QCloseEvent>

#include "ui/Unit1.h"

namespace lomtrak::ui {

void TMain::Textoveditor1Click() {}

void TMain::Konec1Click() {}

void TMain::Nov1Click() {}

void TMain::Otevt1Click() {}

void TMain::Uloit1Click() {}

void TMain::Uloitjako1Click() {}

void TMain::Tisk1Click() {}

void TMain::closeEvent(QCloseEvent* event) { event->accept(); }

}  // namespace lomtrak::ui
