#include "ui/cameras/CameraTarget.h"

#include <string>

#include "core/camera_address.h"
#include "core/camera_status.h"
#include "core/local_path.h"
#include "core/web_address.h"
#include "ui/program/WebUrl.h"

namespace lomtrak::ui {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<CameraTarget> TargetFor(const QString& path, const QString& workingDir,
                                      QString* reason) {
    const std::string text = path.toStdString();
    const CameraPath kind = ClassifyCameraPath(text);
    switch (kind.kind) {
        case CameraPath::Kind::kUnsupported:
            if (reason != nullptr) *reason = QString::fromStdString(kind.reason);
            return std::nullopt;
        case CameraPath::Kind::kWeb: {
            const QUrl url = WebUrl(text);
            if (!url.isValid()) {
                if (reason != nullptr) *reason = Utf8(kReasonInvalidAddress);
                return std::nullopt;
            }
            CameraTarget target;
            target.url = url;
            target.shown = QString::fromStdString(HidePassword(text));
            return target;
        }
        case CameraPath::Kind::kLocalFile:
            break;
    }
    QString local;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        local = QUrl(path, QUrl::TolerantMode).toLocalFile();
    } else {
        local = QString::fromStdString(LocalFilePath(text, workingDir.toStdString()));
    }
    CameraTarget target;
    target.file = local;
    target.shown = local;
    return target;
}

}  // namespace lomtrak::ui
