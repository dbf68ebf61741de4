#include "ui/cameras/CameraTarget.h"

#include <QDir>

#include "core/camera_address.h"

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
            return CameraTarget{url, {}, QString::fromStdString(HidePassword(path.toStdString()))};
        }
        case CameraPath::Kind::kLocalFile:
            break;
    }
    QString local;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        local = QUrl(path, QUrl::TolerantMode).toLocalFile();
    } else {
        // As the preview opens it: Windows separators too, relative to the working directory.
        local = path;
        local.replace(u'\\', u'/');
        const bool driveLetter = local.size() >= 2 && local[0].isLetter() && local[1] == u':';
        if (!driveLetter && QDir::isRelativePath(local)) local = QDir(workingDir).filePath(local);
    }
    return CameraTarget{{}, local, local};
}

}  // namespace lomtrak::ui
