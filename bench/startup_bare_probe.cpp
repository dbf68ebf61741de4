// The reference of the start-up benchmark: a bare Qt main window with a menu, in an executable
// that links Qt Widgets only, as any such program would. Started by startup_bench.
#include <QApplication>

#include "startup_probe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lomtrak::bench::BareWindow window;
    lomtrak::bench::EndProbe(lomtrak::bench::ShowAndWait(window.main()), 0);
}
