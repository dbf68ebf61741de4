// Preview window, help pages, about box and web links, as reached from the main window.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "core/install_layout.h"
#include "ui/about/Unit2.h"
#include "ui/main/Unit1.h"
#include "ui/preview/Unit3.h"
#include "ui/program/Dialogs.h"
#include "ui/program/Links.h"

namespace lomtrak::ui {

namespace {

// The help page below the working directory, read anew each time because the open and save
// dialogs move it to the folder of the file chosen there; failing that, the installed page
// next to the program, so help works in a menu start and with a list from any folder.
QUrl HelpPageUrl(const QString& page) {
    const auto bytes = [](const QString& path) { return QFile::encodeName(path).toStdString(); };
    const std::string file = HelpPageFile(
        bytes(QDir::currentPath()), bytes(QCoreApplication::applicationDirPath()), bytes(page));
    return QUrl::fromLocalFile(QFile::decodeName(file.c_str()));
}

}  // namespace

// Every command that shows the preview goes through here first, so the window always knows
// whose row to name and whose tick to clear, whichever command showed it.
TNahled* TMain::wiredPreview() {
    TNahled* preview = nahled();
    if (!preview) return nullptr;
    preview->SetCurrentRowName([this] { return codec().Decode(table_.Cell(kName, table_.Row())); });
    preview->SetOnCloseQuery([this] { Nhled1->setChecked(false); });
    preview->SetOnBrowserMissing(
        [this](const QString& message) { dialogs_->Message(this, Dialogs::Kind::Error, message); });
    return preview;
}

void TMain::showHelp(const QString& page) {
    TNahled* nahled = wiredPreview();
    if (!nahled) return;
    if (Nhled1->isChecked()) nahled->close();
    nahled->ShowWindow();
    nahled->SetCoverVisible(false);
    nahled->setWindowTitle(QStringLiteral("Nápověda programu Lomtrak"));
    nahled->NavigateUrl(HelpPageUrl(page));
}

// The tick does not follow the window: a preview or a help page shows the window with the tick
// clear, and the first "Náhled" after that only sets it.
void TMain::Nhled1Click() {
    TNahled* nahled = wiredPreview();
    if (!nahled) return;
    if (Nhled1->isChecked()) {
        nahled->close();
        Nhled1->setChecked(false);
    } else {
        nahled->ShowWindow();
        Nhled1->setChecked(true);
    }
}

// Opens the text the current path cell held when it was last selected (LastCellText), not
// what it holds now: a path changed since opens in its new form after selecting it again.
void TMain::StringGrid1DblClick() {
    if (table_.Col() != kPath) return;
    TNahled* nahled = wiredPreview();
    if (!nahled) return;
    if (Nhled1->isChecked()) nahled->close();
    nahled->ShowWindow();
    nahled->SetCoverVisible(true);
    nahled->Navigate(codec_.Decode(table_.LastCellText()));
}

void TMain::Obsah1Click() { showHelp(QStringLiteral("lomtrak.html")); }

void TMain::Rejstk1Click() { showHelp(QStringLiteral("lomtrako.html")); }

void TMain::Oprogramu1Click() {
    if (TAboutBox* box = aboutBox_ ? aboutBox_() : nullptr) box->exec();
}

void TMain::MultiportlVyk1Click() { OpenLink(this, links::PortalUrl()); }

void TMain::Domovskstrnka1Click() { OpenLink(this, links::HomePageUrl()); }

}  // namespace lomtrak::ui
