#pragma once

#include <QString>

namespace lomtrak::ui {

class CameraHistoryLink;
class CameraLines;

// "Uložit přehled…": writes the report of every line (core/camera_report.h) into `file`, whole
// or not at all. False with `error` set when it cannot be written.
bool WriteCameraReport(const QString& file, const CameraLines& lines,
                       const CameraHistoryLink& history, QString* error);

}  // namespace lomtrak::ui
