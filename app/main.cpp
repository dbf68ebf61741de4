#include <QApplication>
#include <exception>

#include "ui/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

namespace {
void ShowError(const QString& text) {
    lomtrak::ui::QtDialogs dialogs;
    static_cast<lomtrak::ui::Dialogs&>(dialogs).Message(nullptr, lomtrak::ui::Dialogs::Kind::Error,
                                                        text);
}
}  // namespace

int main(int argc, char* argv[]) {
    // Chromium reads its flags once, when the first web view starts; as root it needs
    // --no-sandbox, so set it before anything else.
    lomtrak::ui::AllowWebEngineAsRoot();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lomtrak"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lomtrak"));
    try {
        // The main window first, then the about box and the preview window, which stay hidden.
        lomtrak::ui::TMain mainWindow;
        lomtrak::ui::TAboutBox aboutBox;
        lomtrak::ui::TNahled nahled;
        mainWindow.SetCompanions(&aboutBox, &nahled);
        mainWindow.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return 1;
}
