// Sledovat over 600 entries spread over 8 camera servers on loopback addresses (127.0.0.2 …
// 127.0.0.9), IntervalSledovani 10 s, for 2 minutes. Every answer is a new 1280 x 720 JPEG of
// a moving street with sensor noise and a clock, taken from a pool of frames each server makes
// before it listens. The servers run in a process of their own, forked before Qt starts, so
// that neither their CPU nor their memory counts as the program's.
//
// Targets, as ratios against references of the same run:
// - the program's CPU (its own threads and its decoder processes) per picture checked within
//   1.5 x one in-process QImageReader decode of such a picture at full size (median of many);
// - the longest gap of a 10 ms timer on the user interface thread within 50 ms;
// - the resident memory of the program and its decoders after minute 2 within that after
//   minute 1 + 10 MB;
// - after minute 2 the servers keep each entry's picture still, naming it by an ETag and a
//   Last-Modified and answering 304 to a request that sends either back: the CPU of the second
//   such pass (304s) within 0.2 x that of the last pass of minute 2 (full answers), per answer.
//   The servers count the 304s they sent; a program that sends no conditional request gets
//   none, and the verdict says MISSED. What the idle main window costs per pass is printed
//   beside them, as it is part of both.
// Every camera must still answer at the end of the watch (the scenes change: none is frozen,
// none a placeholder), else the figures would measure failures.
//
// LOMTRAK_WATCH_BENCH_SECONDS=<s> (at least 30) watches for s seconds instead of 120, for a
// quick try; "minute 1" is then s / 2. The verdicts are meant for the full run, which takes
// about 2.5 minutes with the servers' start and the passes of still pictures.
//
// Prints each figure, its ratio to its target and whether the target is met; exits with 1 when
// one is missed.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImageReader>
#include <QLocale>
#include <QSemaphore>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/GeneratedPictures.h"
#include "ui/cameras/CameraCheckWindow.h"
#include "ui/cameras/CameraLines.h"
#include "ui/main/Unit1.h"

namespace {

constexpr int kEntries = 600;
constexpr int kHosts = 8;
constexpr int kIntervalS = 10;
constexpr int kDefaultSeconds = 120;
constexpr int kShortestSeconds = 30;
// 75 entries a server each pass: with 64 frames an entry's next answer moves 11 frames on, so
// no entry sees the same frame twice in the run, and no frame goes to 3 entries in one pass.
constexpr int kFrames = 64;
constexpr int kReferenceFrames = 16;
constexpr int kReferenceDecodes = 101;
constexpr int kIdleMs = 5000;
constexpr double kCpuTarget = 1.5;
constexpr double kStallTargetMs = 50;
constexpr double kGrowthTargetMb = 10;
constexpr double kNotModifiedTarget = 0.2;

// What the servers' process and the program share: the servers' mode and their counts.
struct Shared {
    std::atomic<bool> still{false};
    std::atomic<long> full{0};
    std::atomic<long> notModified{0};
    std::atomic<long> conditional{0};  // requests with If-None-Match or If-Modified-Since
    quint16 ports[kHosts] = {};
};

// Frame `index` of server `host`: the street panned on, its own noise and clock. The program
// makes the same frames for its reference decode.
QByteArray Frame(int host, int index) {
    using lomtrak::ui::test::SceneFrame;
    const SceneFrame frame{host * 97 + index * 11, unsigned(host * 1000 + index + 1),
                           8 * 3600 + host * 600 + index};
    return lomtrak::ui::test::Encoded(lomtrak::ui::test::Scene({1280, 720}, frame), "JPEG", 85);
}

QByteArray HttpDate(const QDateTime& time) {
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

// One camera server: while not still, each answer is the next frame of the pool; while still,
// entry n always gets the same frame. Each frame goes with its ETag, and a request that sends
// back the validators of the picture it would get is answered 304.
void ServeHost(int host, Shared* shared, QSemaphore* ready) {
    std::vector<QByteArray> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back(Frame(host, i));
    const QByteArray lastModified = HttpDate(QDateTime::currentDateTimeUtc().addSecs(-60));
    long answers = 0;
    QHttpServer server;
    server.route("/cam/<arg>", [&](const QString& name, const QHttpServerRequest& request) {
        const bool still = shared->still.load();
        const int entry = name.section(QLatin1Char('.'), 0, 0).toInt();
        const int index = still ? (entry - 1) / kHosts % kFrames : int(answers++ % kFrames);
        const QByteArray etag = '"' + QByteArray::number(host) + '-' + QByteArray::number(index) +
                                (still ? "-s\"" : "\"");
        const QByteArray ifNoneMatch = request.value("If-None-Match");
        const QByteArray ifModifiedSince = request.value("If-Modified-Since");
        if (!ifNoneMatch.isEmpty() || !ifModifiedSince.isEmpty()) ++shared->conditional;
        // If-None-Match wins over If-Modified-Since, as HTTP says.
        const bool same =
            !ifNoneMatch.isEmpty() ? ifNoneMatch == etag : still && ifModifiedSince == lastModified;
        QHttpServerResponse response =
            same ? QHttpServerResponse(QHttpServerResponse::StatusCode::NotModified)
                 : QHttpServerResponse("image/jpeg", frames[std::size_t(index)]);
        ++(same ? shared->notModified : shared->full);
        response.addHeader("ETag", etag);
        if (still) response.addHeader("Last-Modified", lastModified);
        return response;
    });
    shared->ports[host] =
        server.listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host + 2)), 0);
    ready->release();
    QEventLoop().exec();
}

// The servers' process: one thread a server; says on `readyFd` when all listen, then serves
// until the program ends it.
[[noreturn]] void RunServers(Shared* shared, int readyFd, int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QSemaphore ready;
    for (int host = 0; host < kHosts; ++host)
        QThread::create(ServeHost, host, shared, &ready)->start();
    ready.acquire(kHosts);
    const char ok =
        std::all_of(shared->ports, shared->ports + kHosts, [](quint16 p) { return p != 0; });
    if (write(readyFd, &ok, 1) != 1) _exit(1);
    close(readyFd);
    QCoreApplication::exec();
    _exit(0);
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The program's live children other than the servers: its decoder processes.
struct Children {
    double cpuSeconds = 0;
    double residentMb = 0;
    int count = 0;
};

Children LiveDecoders(pid_t servers) {
    Children children;
    const pid_t self = getpid();
    const double tick = double(sysconf(_SC_CLK_TCK));
    const double pageMb = double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number || pid == servers) continue;
        std::ifstream file("/proc/" + name.toStdString() + "/stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;
        // The fields after the command's name, which ends at the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> f;
        for (std::string field; fields >> field && f.size() < 22;) f.push_back(field);
        if (f.size() < 22 || std::stol(f[1]) != self) continue;               // f[1]: ppid
        children.cpuSeconds += (std::stod(f[11]) + std::stod(f[12])) / tick;  // utime, stime
        children.residentMb += std::stod(f[21]) * pageMb;                     // rss
        ++children.count;
    }
    return children;
}

double SelfResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// The program's CPU so far (its decoders' too, live and ended) and the servers' counts.
struct Sample {
    double wallS = 0;
    double programCpu = 0;
    double decoderCpu = 0;
    long full = 0;
    long notModified = 0;
    long conditional = 0;
    long answers() const { return full + notModified; }
};

Sample Take(const QElapsedTimer& run, const Shared& shared, pid_t servers) {
    Sample s;
    s.wallS = double(run.nsecsElapsed()) / 1e9;
    s.programCpu = CpuSeconds(RUSAGE_SELF);
    s.decoderCpu = CpuSeconds(RUSAGE_CHILDREN) + LiveDecoders(servers).cpuSeconds;
    s.full = shared.full.load();
    s.notModified = shared.notModified.load();
    s.conditional = shared.conditional.load();
    return s;
}

double CpuBetween(const Sample& a, const Sample& b) {
    return (b.programCpu - a.programCpu) + (b.decoderCpu - a.decoderCpu);
}

double MedianDecodeSeconds(const std::vector<QByteArray>& frames) {
    std::vector<double> times;
    for (int i = -kReferenceFrames; i < kReferenceDecodes; ++i) {  // the first ones warm up
        QByteArray data = frames[std::size_t(i + kReferenceFrames) % frames.size()];
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device);
        const double start = ThreadCpuSeconds();
        if (reader.read().isNull()) std::fprintf(stderr, "reference decode failed\n");
        if (i >= 0) times.push_back(ThreadCpuSeconds() - start);
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// "what: detail, ratio r (target <= t): met", as bench/run_all.sh reads it.
bool Verdict(const char* what, const std::string& detail, double ratio, double target) {
    const bool met = ratio <= target;
    std::printf("%s: %s, ratio %.2f (target <= %.1f): %s\n", what, detail.c_str(), ratio, target,
                met ? "met" : "MISSED");
    return met;
}

std::string Printed(const char* format, double a, double b) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = kDefaultSeconds;
    if (const char* asked = std::getenv("LOMTRAK_WATCH_BENCH_SECONDS"))
        seconds = std::max(std::atoi(asked), kShortestSeconds);

    // The servers' process is forked before Qt starts a thread.
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 2;
    auto* shared = new (memory) Shared;
    int ready[2];
    if (pipe(ready) != 0) return 2;
    const pid_t servers = fork();
    if (servers < 0) return 2;
    if (servers == 0) {
        close(ready[0]);
        RunServers(shared, ready[1], argc, argv);
    }
    close(ready[1]);
    char ok = 0;
    const bool listening = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    const auto endServers = [servers] {
        kill(servers, SIGTERM);
        waitpid(servers, nullptr, 0);
    };
    if (!listening) {
        std::fprintf(stderr, "the camera servers did not start\n");
        endServers();
        return 2;
    }

    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The program's own records (recovery, camera history) stay in the bench's folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());

    std::vector<QByteArray> reference;
    qint64 bytes = 0;
    for (int i = 0; i < kReferenceFrames; ++i) {
        reference.push_back(Frame(0, i));
        bytes += reference.back().size();
    }
    const double decodeS = MedianDecodeSeconds(reference);

    // The list: entry i asks server i mod 8 for its own picture.
    QString ini = QStringLiteral("[Main]\r\n");
    for (int i = 1; i <= kEntries; ++i) {
        ini += QStringLiteral("%1N=Kamera %1\r\n%1C=http://127.0.0.%2:%3/cam/%1.jpg\r\n")
                   .arg(i)
                   .arg((i - 1) % kHosts + 2)
                   .arg(shared->ports[(i - 1) % kHosts]);
    }
    const QString list = dir.filePath(QStringLiteral("cameras.ini"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(ini.toLatin1());
    file.close();

    int status = 2;
    {
        lomtrak::ui::TMain window(nullptr, nullptr, list);
        window.show();
        QApplication::processEvents();
        // "Zkontrolovat kamery", found by its name as anything outside the window finds it.
        auto* command = window.findChild<QAction*>(QStringLiteral("Zkontrolovatkamery1"));
        if (command == nullptr) {
            endServers();
            return 2;
        }

        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });

        // What the main window and the bench's own timer cost while nothing is checked: part
        // of every pass measured below.
        const double idleStart = CpuSeconds(RUSAGE_SELF);
        sinceTick.start();
        ticks.start(10);
        {
            QEventLoop idle;
            QTimer::singleShot(kIdleMs, Qt::PreciseTimer, &idle, &QEventLoop::quit);
            idle.exec();
        }
        const double idlePerPass =
            (CpuSeconds(RUSAGE_SELF) - idleStart) * kIntervalS * 1000 / kIdleMs;
        longestGapMs = 0;

        QElapsedTimer run;
        run.start();
        const Sample start = Take(run, *shared, servers);
        command->trigger();
        auto* checkWindow =
            window.findChild<lomtrak::ui::CameraCheckWindow*>(QStringLiteral("KontrolaKamer"));
        auto* watch =
            checkWindow ? checkWindow->findChild<QCheckBox*>(QStringLiteral("Sledovat")) : nullptr;
        auto* interval =
            checkWindow ? checkWindow->findChild<QSpinBox*>(QStringLiteral("IntervalSledovani"))
                        : nullptr;
        auto* table = checkWindow
                          ? checkWindow->findChild<QTableView*>(QStringLiteral("TabulkaKamer"))
                          : nullptr;
        auto* shown = table ? qobject_cast<QSortFilterProxyModel*>(table->model()) : nullptr;
        auto* lines =
            shown ? qobject_cast<lomtrak::ui::CameraLines*>(shown->sourceModel()) : nullptr;
        if (watch == nullptr || interval == nullptr || lines == nullptr) {
            endServers();
            return 2;
        }
        interval->setValue(kIntervalS);
        watch->setChecked(true);

        // Minute 1, the last pass of minute 2 (full answers), then the still pictures: a pass
        // that takes their ETags and one that should get 304s, each measured from a second
        // after its start, once the answers of the pass before have arrived.
        const int wholeMs = seconds * 1000;
        const int passMs = kIntervalS * 1000;
        Sample fullStart, fullEnd, stillStart, stillEnd;
        double minute1Mb = 0, minute2Mb = 0, minute1DecodersMb = 0, minute2DecodersMb = 0;
        lomtrak::CameraCounts atMinute2;
        QEventLoop loop;
        const auto at = [&](int ms, auto&& what) {
            QTimer::singleShot(ms, Qt::PreciseTimer, &loop, what);
        };
        at(wholeMs / 2, [&] {
            minute1DecodersMb = LiveDecoders(servers).residentMb;
            minute1Mb = SelfResidentMb() + minute1DecodersMb;
        });
        at(wholeMs - passMs, [&] { fullStart = Take(run, *shared, servers); });
        at(wholeMs, [&] {
            fullEnd = Take(run, *shared, servers);
            minute2DecodersMb = LiveDecoders(servers).residentMb;
            minute2Mb = SelfResidentMb() + minute2DecodersMb;
            atMinute2 = lines->counts();
            shared->still = true;
        });
        at(wholeMs + passMs + 1000, [&] { stillStart = Take(run, *shared, servers); });
        at(wholeMs + 2 * passMs + 1000, [&] {
            stillEnd = Take(run, *shared, servers);
            loop.quit();
        });
        loop.exec();
        ticks.stop();
        const QString summary = QString::fromStdString(lomtrak::CameraSummary(lines->counts()));
        checkWindow->close();

        std::printf(
            "camera_watch_bench: %d entries, %d hosts, IntervalSledovani %d s for %d s; %d frames "
            "a host, 1280 x 720 JPEG of %lld bytes on average\n",
            kEntries, kHosts, kIntervalS, seconds, kFrames,
            static_cast<long long>(bytes / kReferenceFrames));
        const long pictures = fullEnd.full - start.full;
        const double watchCpu = CpuBetween(start, fullEnd);
        std::printf(
            "watch: %ld pictures checked in %.1f s; CPU %.2f s (the program %.2f s, its "
            "decoders %.2f s)\n",
            pictures, fullEnd.wallS - start.wallS, watchCpu, fullEnd.programCpu - start.programCpu,
            fullEnd.decoderCpu - start.decoderCpu);
        std::printf(
            "at the end of the watch: %d answering, %d unreachable, %d frozen, %d stale, "
            "%d placeholders, %d waiting\n",
            atMinute2.answering, atMinute2.unreachable, atMinute2.frozen, atMinute2.stale,
            atMinute2.placeholder, atMinute2.waiting);
        std::printf("summary after the passes of still pictures (frozen by now): %s\n",
                    qPrintable(summary));

        bool met = atMinute2.answering == kEntries;
        std::printf("cameras answering after the watch: %d of %d (target: all): %s\n",
                    atMinute2.answering, kEntries, met ? "met" : "MISSED");

        const double perPicture = pictures > 0 ? watchCpu / double(pictures) : 1e9;
        met &= Verdict("CPU per checked picture",
                       Printed("%.2f ms against %.2f ms for one QImageReader decode at full size",
                               perPicture * 1e3, decodeS * 1e3),
                       perPicture / decodeS, kCpuTarget);
        met &= Verdict("longest UI thread stall (gap of a 10 ms timer)",
                       Printed("%.0f ms against %.0f ms", double(longestGapMs), kStallTargetMs),
                       double(longestGapMs) / kStallTargetMs, 1.0);
        std::printf(
            "resident memory of the program and its decoders: %.1f MB after minute 1 "
            "(decoders %.1f MB), %.1f MB after minute 2 (decoders %.1f MB)\n",
            minute1Mb, minute1DecodersMb, minute2Mb, minute2DecodersMb);
        const double growthMb = minute2Mb - minute1Mb;
        met &= Verdict("resident memory growth from minute 1 to minute 2",
                       Printed("%.1f MB against %.0f MB", growthMb, kGrowthTargetMb),
                       std::max(0.0, growthMb) / kGrowthTargetMb, 1.0);

        const long fullAnswers = fullEnd.answers() - fullStart.answers();
        const long stillAnswers = stillEnd.answers() - stillStart.answers();
        const long sent304 = stillEnd.notModified - stillStart.notModified;
        const long conditional = stillEnd.conditional - stillStart.conditional;
        const double fullCpu = CpuBetween(fullStart, fullEnd);
        const double stillCpu = CpuBetween(stillStart, stillEnd);
        std::printf("the main window idle with the bench's 10 ms timer: CPU %.0f ms per %d s\n",
                    idlePerPass * 1e3, kIntervalS);
        std::printf("pass of full answers: %ld answers (%ld of them 304), CPU %.0f ms\n",
                    fullAnswers, fullEnd.notModified - fullStart.notModified, fullCpu * 1e3);
        std::printf(
            "pass of still pictures: %ld answers, %ld of them 304, %ld requests "
            "conditional, CPU %.0f ms\n",
            stillAnswers, sent304, conditional, stillCpu * 1e3);
        if (sent304 == 0 || fullAnswers == 0 || stillAnswers == 0) {
            std::printf(
                "the servers sent no 304: the program sent %s\n",
                conditional == 0 ? "no conditional request" : "validators that matched no picture");
            std::printf(
                "CPU of a pass of 304 answers against a pass of full answers: no 304s "
                "(target <= 0.2): MISSED\n");
            met = false;
        } else {
            const double perFull = fullCpu / double(fullAnswers);
            const double perStill = stillCpu / double(stillAnswers);
            std::printf(
                "CPU per answer: %.2f ms in the pass of 304s, %.2f ms in the pass of "
                "full answers\n",
                perStill * 1e3, perFull * 1e3);
            met &= Verdict("CPU of a pass of 304 answers against a pass of full answers",
                           Printed("%.0f ms against %.0f ms for 600 answers",
                                   perStill * kEntries * 1e3, perFull * kEntries * 1e3),
                           perStill / perFull, kNotModifiedTarget);
        }
        status = met ? 0 : 1;
    }
    endServers();
    return status;
}
