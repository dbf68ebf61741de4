// Preview window, help pages, about box and web links, as reached from the main window.
#include "ui/Unit1.h"

namespace lomtrak::ui {

void TMain::Nhled1Click() {}

void TMain::StringGrid1DblClick() {}

void TMain::Obsah1Click() {}

void TMain::Rejstk1Click() {}

void TMain::Oprogramu1Click() {}

void TMain::MultiportlVyk1Click() {}

void TMain::Domovskstrnka1Click() {}

}  // namespace lomtrak::ui
