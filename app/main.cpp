#include <QApplication>
#include <QIcon>
#include <exception>

#include "lomtrak_version.h"
#include "ui/Dialogs.h"
#include "ui/ProgramWindows.h"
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
    // The preview's web view shares OpenGL contexts with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(LOMTRAK_NAME));
    QApplication::setApplicationVersion(QStringLiteral(LOMTRAK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(LOMTRAK_DESKTOP_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lomtrak.svg")));
    try {
        lomtrak::ui::ProgramWindows windows;
        windows.main.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return 1;
}
