/*
 * Sorts a path by ClassifyCameraPath into a web address, a local file or a refusal with its
 * reason.
 */
#include "ui/cameras/CameraTarget.h"

#include "core/camera_address.h"
#include "core/local_path.h"

namespace lomtrak::ui {

std::optional<CameraTarget> TargetFor(const QString& path, const QString& workingDir,
                                      QString* reason) {
    const CameraPath kind = ClassifyCameraPath(path.toStdString());
    switch (kind.kind) {
        case CameraPath::Kind::kUnsupported:
            if (reason != nullptr) *reason = QString::fromStdString(kind.reason);
            return std::nullopt;
        case CameraPath::Kind::kWeb: {
            const QUrl url(path, QUrl::TolerantMode);
            // `url` keeps the password, which the request may need; only the shown text has it
            // hidden.
            return CameraTarget{url, {}, QString::fromStdString(HidePassword(path.toStdString()))};
        }
        case CameraPath::Kind::kLocalFile:
            break;
    }
    QString local;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        local = QUrl(path, QUrl::TolerantMode).toLocalFile();
    } else {
        local = QString::fromStdString(LocalFilePath(path.toStdString(), workingDir.toStdString()));
    }
    return CameraTarget{{}, local, local};
}

}  // namespace lomtrak::ui
