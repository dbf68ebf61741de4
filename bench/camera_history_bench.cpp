// The camera history of 600 entries checked every 60 s for 30 simulated days, through the real
// layer (CameraHistoryLog on its own thread, kamery.sqlite in a temporary folder) with a
// simulated clock: the 28 older days as the roll-up leaves them (hours only), the last 2 days
// answer by answer. It prints three verdicts:
// - the database's size (the file with its -wal and -shm) against 100 MB;
// - reading the window's history columns for the 600 rows (wall time from the request to the
//   answer on the caller's thread, the median of 7) against 100 ms;
// - the CPU of recording one pass of 600 answers (the caller's queueing and the writer's
//   transaction, the whole process's CPU) against the CPU of the pass itself, for which the
//   reference is what every answer of a pass costs at least: decoding its picture, a typical
//   1280 x 720 camera JPEG, into a 160 x 120 thumbnail with QImageReader (setScaledSize, as the
//   camera check does). Target <= 0.1.
#include <time.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "cameras/CameraHistoryLog.h"

using namespace lomtrak;
using namespace lomtrak::ui;

namespace {

constexpr int kEntries = 600;
constexpr qint64 kIntervalMs = 60'000;
constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDayMs = 24 * kHourMs;
constexpr int kRolledDays = 28;
constexpr int kDetailedDays = 2;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

QString Address(int entry) {
    return QStringLiteral("http://127.0.0.%1/kamera%2.jpg").arg(entry % 8 + 1).arg(entry);
}

// An answer as cameras give them: most answer with a new picture; a few fail; half of them
// send validators, as web servers serving uploaded pictures do.
CameraHistoryRecord Typical(int entry, qint64 timeMs, QRandomGenerator& random) {
    CameraHistoryRecord record;
    record.address = Address(entry);
    record.timeMs = timeMs;
    record.milliseconds = 80 + random.bounded(400);
    if (random.bounded(100) < 3) {
        record.state = CameraHistoryState::kUnreachable;
        record.reason = QStringLiteral("neodpověděla do 10 s");
        record.milliseconds = 10'000;
        return record;
    }
    record.state =
        random.bounded(100) < 5 ? CameraHistoryState::kFrozen : CameraHistoryState::kAnswers;
    record.httpStatus = 200;
    record.bytes = 40'000 + random.bounded(80'000);
    const qint64 seed[2] = {entry, timeMs};
    record.pictureHash =
        QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(seed), sizeof seed),
                                 QCryptographicHash::Sha256);
    if (entry % 2 == 0) {
        record.etag = "\"" + QByteArray::number(record.bytes, 16) + "-" +
                      QByteArray::number(timeMs / 1000 * 1'000'003, 16) + "\"";
        record.lastModifiedMs = timeMs - 20'000;
    }
    return record;
}

// A camera's scene: gradients, shapes and sensor noise, encoded as cameras do (quality 80).
QByteArray CameraPicture(int seed) {
    QImage image(1280, 720, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = static_cast<int>(random.bounded(9)) - 4;
            line[x] = qRgb(std::clamp(x / 5 + noise, 0, 255), std::clamp(y / 3 + noise, 0, 255),
                           std::clamp((x + y + seed * 40) % 256 + noise, 0, 255));
        }
    }
    QPainter painter(&image);
    for (int i = 0; i < 30; ++i) {
        painter.fillRect(random.bounded(1200), random.bounded(650), 20 + random.bounded(200),
                         10 + random.bounded(120), QColor::fromRgb(random.generate()));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

void Verdict(const char* what, double measured, const char* unit, double target) {
    std::printf("%s: %.3g %s (target <= %g %s): %s\n", what, measured, unit, target, unit,
                measured <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const qint64 end = QDateTime(QDate(2024, 3, 31), QTime(12, 0)).toMSecsSinceEpoch();
    auto now = std::make_shared<std::atomic<qint64>>(end - kDetailedDays * kDayMs);
    CameraHistoryOptions options;
    options.folder = dir.path();
    options.clock = [now] { return now->load(); };
    options.problem = [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    };
    auto history = std::make_unique<CameraHistoryLog>(options);
    if (!history->keeps()) return 1;
    QRandomGenerator random(7);

    // The older days: what the roll-up of a check a minute leaves.
    const qint64 firstHour = HourOf((end - (kRolledDays + kDetailedDays) * kDayMs) / 1000);
    for (int entry = 0; entry < kEntries; ++entry) {
        std::vector<HourSummary> hours(static_cast<std::size_t>(kRolledDays) * 24);
        for (std::size_t i = 0; i < hours.size(); ++i) {
            HourSummary& hour = hours[i];
            hour.hour = firstHour + static_cast<qint64>(i);
            hour.checks = 60;
            hour.fresh = 60 - static_cast<int>(random.bounded(4));
            hour.worst =
                hour.fresh < 60 ? CameraHistoryState::kUnreachable : CameraHistoryState::kAnswers;
            hour.lastFresh = hour.hour * 3600 + 3540;
            hour.lastHash = QByteArray::number(random.generate64(), 16).left(6).toStdString();
        }
        history->importHours(Address(entry), std::move(hours));
    }
    history->sync();

    // The last two days, answer by answer.
    const auto feedStart = std::chrono::steady_clock::now();
    for (qint64 t = end - kDetailedDays * kDayMs; t < end; t += kIntervalMs) {
        now->store(t);
        for (int entry = 0; entry < kEntries; ++entry) {
            history->record(Typical(entry, t + entry * 50, random));
        }
        if ((t / kIntervalMs) % 60 == 0) history->sync();
    }
    history->sync();
    std::printf(
        "recorded %d days of %d entries in %.1f s\n", kDetailedDays, kEntries,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - feedStart).count());

    // The recording of a pass, against decoding its pictures.
    constexpr int kPasses = 20;
    const double recordStart = CpuSeconds();
    for (int pass = 0; pass < kPasses; ++pass) {
        const qint64 t = end + pass * kIntervalMs;
        now->store(t);
        for (int entry = 0; entry < kEntries; ++entry) {
            history->record(Typical(entry, t + entry * 50, random));
        }
        history->sync();
    }
    const double recordCpu = (CpuSeconds() - recordStart) / kPasses;

    std::vector<QByteArray> pictures;
    for (int i = 0; i < 8; ++i) pictures.push_back(CameraPicture(i));
    const double decodeStart = CpuSeconds();
    for (int entry = 0; entry < kEntries; ++entry) {
        QByteArray bytes = pictures[static_cast<std::size_t>(entry) % pictures.size()];
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setScaledSize(QSize(160, 90));
        if (reader.read().isNull()) return 1;
    }
    const double decodeCpu = CpuSeconds() - decodeStart;

    // The window's columns for its 600 rows.
    QStringList addresses;
    for (int entry = 0; entry < kEntries; ++entry) addresses.append(Address(entry));
    std::vector<double> reads;
    QObject context;
    for (int i = 0; i < 7; ++i) {
        QEventLoop loop;
        bool complete = false;
        const auto start = std::chrono::steady_clock::now();
        history->read(addresses, &context, [&](const QList<CameraHistoryRow>& rows) {
            complete = rows.size() == kEntries && rows.back().checks > 0 &&
                       rows.back().availability7d.has_value() && rows.back().strip[23];
            loop.quit();
        });
        loop.exec();
        reads.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!complete) {
            std::fprintf(stderr, "the rows came back without their history\n");
            return 1;
        }
    }
    history->sync();

    qint64 bytes = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        bytes +=
            QFileInfo(
                QDir(dir.path()).filePath(QStringLiteral("kamery.sqlite") + QLatin1String(suffix)))
                .size();
    }
    history.reset();

    std::sort(reads.begin(), reads.end());
    std::printf("history columns of %d rows: %.1f ms median, %.1f ms slowest of %zu\n", kEntries,
                reads[reads.size() / 2], reads.back(), reads.size());
    std::printf(
        "recording a pass of %d answers: %.2f ms CPU; decoding their pictures into "
        "thumbnails: %.1f ms CPU\n",
        kEntries, recordCpu * 1e3, decodeCpu * 1e3);
    Verdict("camera history database of 600 entries over 30 days", bytes / 1e6, "MB", 100);
    Verdict("history columns of 600 rows", reads[reads.size() / 2], "ms", 100);
    const double ratio = recordCpu / decodeCpu;
    std::printf("recording a pass against decoding its pictures: ratio %.3f (target <= 0.1): %s\n",
                ratio, ratio <= 0.1 ? "met" : "MISSED");
    return 0;
}
