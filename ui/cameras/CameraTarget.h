#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace lomtrak::ui {

// What a check asks for: a web address to request or a local file to read.
struct CameraTarget {
    QUrl url;       // a web address, or
    QString file;   // a local file's absolute path
    QString shown;  // the address as the window shows it (the password hidden)
    // The last answer's validators: a web request sends them as If-None-Match and
    // If-Modified-Since, so that a camera whose picture stands can answer 304.
    QByteArray ifNoneMatch;
    QByteArray ifModifiedSince;
};

// What to check for an expanded path (UTF-8 as the core gives it): a web address, or a local
// file as the preview opens it (LocalFilePath, core/local_path.h). Nothing when
// the path is not checked; `reason` then says why.
std::optional<CameraTarget> TargetFor(const QString& path, const QString& workingDir,
                                      QString* reason = nullptr);

}  // namespace lomtrak::ui
