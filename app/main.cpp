#include <QApplication>

#include <unistd.h>

#include <exception>

#include "ui/Dialogs.h"
#include "ui/Unit1.h"

namespace {
void ShowError(const QString& text) {
    lomtrak::ui::QtDialogs dialogs;
    static_cast<lomtrak::ui::Dialogs&>(dialogs).Message(nullptr, lomtrak::ui::Dialogs::Kind::Error,
                                                        text);
}

// The embedded browser's sandbox refuses to start as root.
void AllowBrowserAsRoot() {
    if (geteuid() != 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox")) return;
    if (!flags.isEmpty()) flags.append(' ');
    flags.append("--no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
}  // namespace

int main(int argc, char* argv[]) {
    AllowBrowserAsRoot();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lomtrak"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lomtrak"));
    try {
        lomtrak::ui::TMain mainWindow;
        mainWindow.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return 1;
}
