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
// Then the hostile mix: 600 entries over 30 servers (127.0.0.2 … 127.0.0.31), of which a tenth
// misbehave: one drips a picture that never ends, one sends a compression bomb, one sends a
// header line without end. Their rows are spread through the list. Targets:
// - the good cameras' wall time within 1.25 x their ideal: their answers of 50 ms over the
//   places the two slow hostile servers leave (each holds 2 of the 8: the drip for 30 s a row,
//   the header server for a fraction of a second a row, until its header passes 1 MiB, but its
//   rows come one after another all through the run);
// - the longest stall of the user interface thread within 50 ms;
// - the growth of the process's peak memory within 150 MB.
//
// Prints each figure, its ratio to its target and whether the target is met; exits with 1 when
// one is missed.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/HostileServers.h"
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
    // Servers on 127.0.0.2 on, skipping the addresses in `skip`.
    CameraServers(const QByteArray& picture, int count, const std::vector<int>& skip = {}) {
        for (int host = 0; host < count; ++host) {
            const QString address = QStringLiteral("127.0.0.%1").arg(host + 2);
            if (std::find(skip.begin(), skip.end(), host) != skip.end()) {
                urls_.emplace_back();
                continue;
            }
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

using lomtrak::ui::test::HostileServer;
using lomtrak::ui::test::ProcStatusKb;
using lomtrak::ui::test::ResetPeakMemory;

bool Report(const char* what, double value, const char* unit, double target, const char* of) {
    const double ratio = value / target;
    const bool met = ratio <= 1.0;
    std::printf("%-34s %10.1f %-5s ratio %.2f of %s: %s\n", what, value, unit, ratio, of,
                met ? "met" : "MISSED");
    return met;
}

}  // namespace

// Every entry of a server gets the same picture, so the window rightly calls them
// placeholders: a picture is an answer here whatever the verdict on it.
int Answered(const lomtrak::CameraCounts& counts) {
    return counts.answering + counts.frozen + counts.stale + counts.placeholder;
}

// What one check of a list measured.
struct Measured {
    double wallMs = 0;
    qint64 longestGapMs = 0;
    long peakGrowthKb = 0;
    lomtrak::CameraCounts counts;
    qint64 thumbnails = 0;
    qint64 openingMs = 0;
};

// Writes `addresses` as a list, opens it, runs Zkontrolovat kamery until `answering` rows
// answer and nothing else waits that should (`enough`), and closes the window.
bool RunCheck(const QTemporaryDir& dir, const QString& name, const std::vector<QString>& addresses,
              const std::function<bool(const lomtrak::CameraCounts&)>& enough, Measured* out) {
    QString ini = QStringLiteral("[Main]\r\n");
    for (std::size_t i = 1; i <= addresses.size(); ++i) {
        ini += QStringLiteral("%1N=Kamera %1\r\n%1C=%2\r\n").arg(i).arg(addresses[i - 1]);
    }
    const QString list = dir.filePath(name);
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(ini.toLatin1());
    file.close();

    lomtrak::ui::TMain window(nullptr, nullptr, list);
    window.show();
    QApplication::processEvents();
    // "Zkontrolovat kamery", found by its name as anything outside the window finds it.
    auto* command = window.findChild<QAction*>(QStringLiteral("Zkontrolovatkamery1"));
    if (command == nullptr) return false;

    const long rssBefore = ProcStatusKb("VmRSS");
    ResetPeakMemory();

    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { out->longestGapMs = std::max(out->longestGapMs, sinceTick.restart()); });

    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticks.start(10);
    QElapsedTimer opening;
    opening.start();
    command->trigger();
    out->openingMs = opening.elapsed();
    auto* checkWindow =
        window.findChild<lomtrak::ui::CameraCheckWindow*>(QStringLiteral("KontrolaKamer"));
    if (checkWindow == nullptr) return false;
    // The lines, under the filter that the window's table TabulkaKamer shows.
    auto* table = checkWindow->findChild<QTableView*>(QStringLiteral("TabulkaKamer"));
    auto* shown = table ? qobject_cast<QSortFilterProxyModel*>(table->model()) : nullptr;
    auto* lines = shown ? qobject_cast<lomtrak::ui::CameraLines*>(shown->sourceModel()) : nullptr;
    if (lines == nullptr) return false;
    QEventLoop loop;
    QObject::connect(lines, &lomtrak::ui::CameraLines::countsChanged, &loop, [&] {
        if (enough(lines->counts())) loop.quit();
    });
    // However the servers behave, the measure ends.
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    if (!enough(lines->counts())) loop.exec();
    out->wallMs = static_cast<double>(wall.elapsed());
    out->counts = lines->counts();
    for (int row = 1; row <= lines->lineCount(); ++row) {
        out->thumbnails += lines->line(row).thumbnail.size();
    }
    // Closing stops what still runs; the stall of that counts too.
    checkWindow->close();
    QApplication::processEvents();
    ticks.stop();
    out->peakGrowthKb = ProcStatusKb("VmHWM") - rssBefore;
    return true;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window records into a camera history: the benchmark's own, not the user's, and new
    // at every run (the servers' ports, and so the cameras' addresses, change from run to run).
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .removeRecursively();
    QTemporaryDir dir;
    const QByteArray picture = CameraPicture();
    bool met = true;
    {
        CameraServers servers(picture, kHosts);
        // Entry i asks host i mod 8 for its own picture.
        std::vector<QString> addresses;
        for (int i = 1; i <= kEntries; ++i) {
            addresses.push_back(servers.url((i - 1) % kHosts) + QString::number(i) + ".jpg");
        }
        Measured m;
        if (!RunCheck(
                dir, QStringLiteral("cameras.ini"), addresses,
                [](const lomtrak::CameraCounts& counts) { return counts.waiting == 0; }, &m)) {
            return 2;
        }
        std::printf("camera_check_bench: %d entries, %d hosts, %lld-byte JPEG after %d ms\n",
                    kEntries, kHosts, static_cast<long long>(picture.size()), kAnswerMs);
        std::printf("opening the window and queueing every entry: %lld ms\n",
                    static_cast<long long>(m.openingMs));
        std::printf(
            "answered %d (%d of them placeholders), unreachable %d, not checked %d; thumbnails "
            "kept %lld bytes\n",
            Answered(m.counts), m.counts.placeholder, m.counts.unreachable, m.counts.skipped,
            static_cast<long long>(m.thumbnails));
        const double idealMs = std::ceil(double(kEntries) / kHosts) * kAnswerMs;
        met = Answered(m.counts) == kEntries;
        std::printf("cameras answering: %d of %d (target: all): %s\n", Answered(m.counts), kEntries,
                    met ? "met" : "MISSED");
        met &= Report("wall time", m.wallMs, "ms", kWallTarget * idealMs, "1.25 x ideal");
        std::printf("%-34s %10.1f ms\n", "  ideal (ceil(600/8) x 50 ms)", idealMs);
        met &= Report("longest UI event loop stall", double(m.longestGapMs), "ms", kStallTargetMs,
                      "50 ms");
        met &= Report("peak memory growth per entry", m.peakGrowthKb * 1024.0 / kEntries, "B",
                      kBytesPerEntryTarget, "20 kB");
    }
    {
        // Hosts 0, 10 and 20 of the 30 misbehave.
        constexpr int kMixHosts = 30;
        const std::vector<int> hostile = {0, 10, 20};
        CameraServers servers(picture, kMixHosts, hostile);
        HostileServer drip(HostileServer::Mode::kDrip, QStringLiteral("127.0.0.2"));
        HostileServer bomb(HostileServer::Mode::kDeflateBomb, QStringLiteral("127.0.0.12"));
        HostileServer header(HostileServer::Mode::kEndlessHeader, QStringLiteral("127.0.0.22"));
        std::vector<QString> addresses;
        int good = 0;
        for (int i = 1; i <= kEntries; ++i) {
            const int host = (i - 1) % kMixHosts;
            const QString path = QStringLiteral("/cam/%1.jpg").arg(i);
            if (host == 0) {
                addresses.push_back(drip.url(path));
            } else if (host == 10) {
                addresses.push_back(bomb.url(path));
            } else if (host == 20) {
                addresses.push_back(header.url(path));
            } else {
                addresses.push_back(servers.url(host) + QString::number(i) + ".jpg");
                ++good;
            }
        }
        Measured m;
        if (!RunCheck(
                dir, QStringLiteral("hostile.ini"), addresses,
                [good](const lomtrak::CameraCounts& counts) { return Answered(counts) >= good; },
                &m)) {
            return 2;
        }
        // The drip and the header server hold 2 places each all through the good cameras'
        // answers (the drip's rows end at 30 s, the header server's come one after another);
        // the bomb's rows end at once.
        constexpr int kHeldByHostile = 4;
        const double idealMs = std::ceil(double(good) / (8 - kHeldByHostile)) * kAnswerMs;
        std::printf(
            "\nhostile mix: %d entries over %d hosts, 3 of them hostile (drip, bomb, "
            "endless header); %d good entries\n",
            kEntries, kMixHosts, good);
        std::printf("answered %d, unreachable %d, still waiting %d when the good ones were done\n",
                    Answered(m.counts), m.counts.unreachable, m.counts.waiting);
        const bool allGood = Answered(m.counts) == good;
        std::printf("good cameras answering: %d of %d (target: all): %s\n", Answered(m.counts),
                    good, allGood ? "met" : "MISSED");
        met &= allGood;
        met &= Report("good cameras' wall time", m.wallMs, "ms", kWallTarget * idealMs,
                      "1.25 x ideal");
        std::printf("%-34s %10.1f ms\n", "  ideal (ceil(540/4) x 50 ms)", idealMs);
        met &= Report("longest UI event loop stall", double(m.longestGapMs), "ms", kStallTargetMs,
                      "50 ms");
        met &= Report("peak memory growth", m.peakGrowthKb / 1000.0, "MB", 150, "150 MB");
    }
    return met ? 0 : 1;
}
