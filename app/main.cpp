#include <QApplication>
#include <QDir>
#include <cstdio>
#include <exception>
#include <optional>

#include "lomtrak_version.h"
#include "ui/preview/BrowserView.h"
#include "ui/program/CommandLine.h"
#include "ui/program/Dialogs.h"
#include "ui/program/ImageList.h"
#include "ui/program/ProgramStyle.h"
#include "ui/program/ProgramWindows.h"
#include "ui/program/StartUp.h"

namespace {
void ShowError(const QString& text) {
    lomtrak::ui::QtDialogs dialogs;
    static_cast<lomtrak::ui::Dialogs&>(dialogs).Message(nullptr, lomtrak::ui::Dialogs::Kind::Error,
                                                        text);
}

void NameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral(LOMTRAK_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOMTRAK_VERSION));
}

lomtrak::ui::CommandLine ReadCommandLine() {
    return lomtrak::ui::ParseCommandLine(QCoreApplication::arguments(), QDir::currentPath());
}

// Qt's own options (-platform xcb, -style ...) take one dash; Lomtrak's take two, bar -h and -v.
bool MayHoldQtOptions(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) break;
        if (argument.startsWith(u'-') && !argument.startsWith(QLatin1String("--")) &&
            argument != QLatin1String("-h") && argument != QLatin1String("-v")) {
            return true;
        }
    }
    return false;
}

// Prints what the command line asked for instead of a start; nothing when it asked for one.
std::optional<int> Answer(const lomtrak::ui::CommandLine& commandLine) {
    using Action = lomtrak::ui::CommandLine::Action;
    if (commandLine.action == Action::Run) return std::nullopt;
    const bool failed = commandLine.action == Action::Fail;
    std::fputs(commandLine.text.toLocal8Bit().constData(), failed ? stderr : stdout);
    return failed ? 1 : 0;
}
}  // namespace

int main(int argc, char* argv[]) {
    // Chromium reads its flags once, when the first web view starts; as root it needs
    // --no-sandbox. Set it before any thread runs, though the browser module loads only later.
    lomtrak::ui::AllowWebEngineAsRoot();
    // No Qt::AA_ShareOpenGLContexts here: the browser module sets up the shared contexts when
    // it is loaded (browser/WebEngineBrowser.cpp), so a start without a preview makes none.
    {
        // --help, --version and a wrong command line answer without a display: a window
        // system is needed only once the windows are made. Qt's own options are taken out only
        // by the QApplication below, so with any of them a failure waits for that reading.
        QCoreApplication early(argc, argv);
        NameTheApplication();
        const lomtrak::ui::CommandLine commandLine = ReadCommandLine();
        if (commandLine.action != lomtrak::ui::CommandLine::Action::Fail ||
            !MayHoldQtOptions(QCoreApplication::arguments())) {
            if (const auto exitCode = Answer(commandLine)) return *exitCode;
        }
    }
    QApplication app(argc, argv);
    lomtrak::ui::UseProgramStyle();
    NameTheApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral(LOMTRAK_DESKTOP_NAME));
    QApplication::setWindowIcon(lomtrak::ui::ImageList::ProgramIcon());
    const lomtrak::ui::CommandLine commandLine = ReadCommandLine();
    if (const auto exitCode = Answer(commandLine)) return *exitCode;
    try {
        const QString startFile = lomtrak::ui::EnterStartFolder(commandLine);
        lomtrak::ui::ProgramWindows windows(nullptr, startFile);
        windows.main.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return 1;
}
