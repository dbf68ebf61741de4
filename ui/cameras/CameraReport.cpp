#include "ui/cameras/CameraReport.h"

#include <QDateTime>
#include <QSaveFile>
#include <vector>

#include "core/camera_report.h"
#include "ui/cameras/CameraHistoryLink.h"
#include "ui/cameras/CameraLines.h"

namespace lomtrak::ui {

namespace {

Moment LocalMoment(std::int64_t seconds) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(),    date.month(),   date.day(),   clock.hour(),
            clock.minute(), clock.second(), clock.msec(), seconds};
}

}  // namespace

bool WriteCameraReport(const QString& file, const CameraLines& lines,
                       const CameraHistoryLink& history, QString* error) {
    std::vector<CameraReportRow> rows;
    rows.reserve(static_cast<std::size_t>(lines.lineCount()));
    for (int row = 1; row <= lines.lineCount(); ++row) {
        const CameraHistoryRow kept = history.rowOf(row);
        CameraReportRow line;
        line.row = row;
        line.name = lines.index(row - 1, CameraLines::kNameColumn).data().toString().toStdString();
        line.address = history.addressOf(row).toStdString();
        line.status = lines.line(row).status.toStdString();
        if (kept.lastOkMs) line.lastOk = *kept.lastOkMs / 1000;
        line.availability24h = kept.availability24h;
        line.availability7d = kept.availability7d;
        line.checks = kept.checks;
        rows.push_back(std::move(line));
    }
    const std::string csv = CameraReportCsv(rows, LocalMoment);

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
        !out.commit()) {
        if (error != nullptr) *error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace lomtrak::ui
