// Zkontrolovat kamery over 600 entries spread over 8 camera servers on loopback addresses
// (127.0.0.2 … 127.0.0.9), each answering with a 30 kB JPEG after 50 ms. The servers run on
// threads of their own, so the stall of the user interface thread is measured fairly.
//
// Targets, as ratios against references of the same run:
// - wall time within 1.25 x the ideal: ceil(600 / 8) rounds of 50 ms at 8 requests at once;
// - the longest gap of a 10 ms timer on the user interface thread during the check within
//   50 ms, so typing in the grid stays as quick as it is;
// - the growth of the process's peak memory within 20 kB per entry.
//
// Prints each figure, its ratio to its target and whether the target is met; exits with 1 when
// one is missed.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/cameras/CameraCheckWindow.h"
#include "ui/cameras/CameraLines.h"
#include "ui/main/Unit1.h"

namespace {

constexpr int kEntries = 600;
constexpr int kHosts = 8;
constexpr int kAnswerMs = 50;
constexpr double kWallTarget = 1.25;
constexpr double kStallTargetMs = 50;
constexpr double kBytesPerEntryTarget = 20 * 1024;

// A camera picture of about 30 kB: a 640 x 480 scene (sky, ground, houses) with the grain of a
// small camera's sensor, at the quality that gives that size.
QByteArray CameraPicture() {
    QImage image(640, 480, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grain = random->bounded(-12, 13);
            const bool sky = y < 200 + (x % 160 < 80 ? -60 : 0) * (x / 160 % 2);
            const int r = (sky ? 90 + y / 4 : 60 + (x * 7 + y * 3) % 50) + grain;
            const int g = (sky ? 140 + y / 5 : 90 + (x + y) % 40) + grain;
            const int b = (sky ? 220 - y / 6 : 50 + y % 30) + grain;
            image.setPixel(
                x, y, qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
        }
    }
    QByteArray bytes;
    for (int quality = 5; quality <= 95 && bytes.size() < 30'000; quality += 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
    }
    return bytes;
}

// One camera server per loopback host, each on a thread of its own; an answer takes 50 ms of
// that thread, as a small camera's would.
class CameraServers {
public:
    explicit CameraServers(const QByteArray& picture) {
        for (int host = 0; host < kHosts; ++host) {
            const QString address = QStringLiteral("127.0.0.%1").arg(host + 2);
            QSemaphore ready;
            quint16 port = 0;
            QThread* thread = QThread::create([&ready, &port, address, picture] {
                QHttpServer server;
                server.route("/cam/<arg>", [picture](const QString&) {
                    QThread::msleep(kAnswerMs);
                    return QHttpServerResponse("image/jpeg", picture);
                });
                port = server.listen(QHostAddress(address), 0);
                ready.release();
                QEventLoop().exec();
            });
            thread->start();
            ready.acquire();
            threads_.push_back(thread);
            urls_.push_back(QStringLiteral("http://%1:%2/cam/").arg(address).arg(port));
        }
    }
    ~CameraServers() {
        for (QThread* thread : threads_) {
            thread->quit();
            thread->wait();
            delete thread;
        }
    }
    const QString& url(int host) const { return urls_[static_cast<std::size_t>(host)]; }

private:
    std::vector<QThread*> threads_;
    std::vector<QString> urls_;
};

long ProcStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// From now on the peak counts anew (Linux: clear_refs 5).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool Report(const char* what, double value, const char* unit, double target, const char* of) {
    const double ratio = value / target;
    const bool met = ratio <= 1.0;
    std::printf("%-34s %10.1f %-5s ratio %.2f of %s: %s\n", what, value, unit, ratio, of,
                met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window records into a camera history: the benchmark's own, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QByteArray picture = CameraPicture();
    CameraServers servers(picture);

    // The list: entry i asks host i mod 8 for its own picture.
    QString ini = QStringLiteral("[Main]\r\n");
    for (int i = 1; i <= kEntries; ++i) {
        ini += QStringLiteral("%1N=Kamera %1\r\n%1C=%2%1.jpg\r\n")
                   .arg(i)
                   .arg(servers.url((i - 1) % kHosts));
    }
    const QString list = dir.filePath(QStringLiteral("cameras.ini"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(ini.toLatin1());
    file.close();

    lomtrak::ui::TMain window(nullptr, nullptr, list);
    window.show();
    QApplication::processEvents();
    // "Zkontrolovat kamery", found by its name as anything outside the window finds it.
    auto* command = window.findChild<QAction*>(QStringLiteral("Zkontrolovatkamery1"));
    if (command == nullptr) return 2;

    const long rssBefore = ProcStatusKb("VmRSS");
    ResetPeakMemory();

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });

    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticks.start(10);
    QElapsedTimer opening;
    opening.start();
    command->trigger();
    const qint64 openingMs = opening.elapsed();
    auto* checkWindow =
        window.findChild<lomtrak::ui::CameraCheckWindow*>(QStringLiteral("KontrolaKamer"));
    if (checkWindow == nullptr) return 2;
    // The lines, under the filter that the window's table TabulkaKamer shows.
    auto* table = checkWindow->findChild<QTableView*>(QStringLiteral("TabulkaKamer"));
    auto* shown = table ? qobject_cast<QSortFilterProxyModel*>(table->model()) : nullptr;
    auto* lines = shown ? qobject_cast<lomtrak::ui::CameraLines*>(shown->sourceModel()) : nullptr;
    if (lines == nullptr) return 2;
    QEventLoop loop;
    QObject::connect(lines, &lomtrak::ui::CameraLines::countsChanged, &loop, [&] {
        if (lines->counts().waiting == 0) loop.quit();
    });
    if (lines->counts().waiting > 0) loop.exec();
    const double wallMs = static_cast<double>(wall.elapsed());
    ticks.stop();
    const long peakGrowthKb = ProcStatusKb("VmHWM") - rssBefore;

    const lomtrak::CameraCounts& counts = lines->counts();
    std::printf("camera_check_bench: %d entries, %d hosts, %lld-byte JPEG after %d ms\n", kEntries,
                kHosts, static_cast<long long>(picture.size()), kAnswerMs);
    std::printf("opening the window and queueing every entry: %lld ms\n",
                static_cast<long long>(openingMs));
    qint64 thumbnails = 0;
    for (int row = 1; row <= lines->lineCount(); ++row)
        thumbnails += lines->line(row).thumbnail.size();
    // Every entry gets the same picture, so the window rightly calls them placeholders: a
    // picture is an answer here whatever the verdict on it.
    const int answered = counts.answering + counts.frozen + counts.stale + counts.placeholder;
    std::printf(
        "answered %d (%d of them placeholders), unreachable %d, not checked %d; "
        "thumbnails kept %lld bytes\n",
        answered, counts.placeholder, counts.unreachable, counts.skipped,
        static_cast<long long>(thumbnails));
    const double idealMs = std::ceil(double(kEntries) / kHosts) * kAnswerMs;
    bool met = answered == kEntries;
    std::printf("cameras answering: %d of %d (target: all): %s\n", answered, kEntries,
                met ? "met" : "MISSED");
    met &= Report("wall time", wallMs, "ms", kWallTarget * idealMs, "1.25 x ideal");
    std::printf("%-34s %10.1f ms\n", "  ideal (ceil(600/8) x 50 ms)", idealMs);
    met &=
        Report("longest UI event loop stall", double(longestGapMs), "ms", kStallTargetMs, "50 ms");
    met &= Report("peak memory growth per entry", peakGrowthKb * 1024.0 / kEntries, "B",
                  kBytesPerEntryTarget, "20 kB");
    checkWindow->close();
    return met ? 0 : 1;
}
