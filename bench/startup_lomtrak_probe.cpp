// The program's side of the start-up benchmark: an executable that links what the program
// links (lomtrak_ui and Qt), so that a start pays what the program's start pays and nothing of
// the benchmark's own libraries. It starts the program's windows in the program's order and
// ends once the main window is exposed. Started by startup_bench.
//
// startup_lomtrak_probe          the program's windows
// startup_lomtrak_probe --bare   the bare window in this executable: what the libraries cost
#include <QApplication>
#include <QFile>
#include <cstring>

#include "startup_probe.h"
#include "ui/program/ImageList.h"
#include "ui/program/ProgramStyle.h"
#include "ui/program/ProgramWindows.h"

namespace {

// Whether this process has mapped one of the program's modules or the Qt libraries only they
// use (WebEngine, Network, Print Support): a start needs none of them.
bool ModulesMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = maps.readAll();
    for (const char* part : {"lomtrak_browser", "libQt6WebEngine", "lomtrak_cameras",
                             "libQt6Network", "lomtrak_print", "libQt6PrintSupport"}) {
        if (text.contains(part)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        lomtrak::bench::BareWindow window;
        lomtrak::bench::EndProbe(lomtrak::bench::ShowAndWait(window.main()), 0);
    }
    // As the program's main sets up the application.
    lomtrak::ui::UseProgramStyle();
    QApplication::setWindowIcon(lomtrak::ui::ImageList::ProgramIcon());
    lomtrak::ui::ProgramWindows windows;
    const auto exposed = lomtrak::bench::ShowAndWait(windows.main);
    const lomtrak::ui::TNahled* preview = windows.previewIfMade();
    lomtrak::bench::EndProbe(exposed,
                             preview && preview->HasBrowser() ? lomtrak::bench::kBrowserCreated : 0,
                             ModulesMapped());
}
