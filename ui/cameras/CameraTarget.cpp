#include "ui/cameras/CameraTarget.h"

#include <string>

#include "core/camera_address.h"
#include "core/camera_status.h"
#include "core/local_path.h"
#include "core/web_address.h"

namespace lomtrak::ui {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The request's URL for a web address the core found valid: the user part as AuthorityOf reads
// it goes to QUrl apart, so that a password holding '#', '/', '?' or '@' is sent percent-encoded
// and never taken for the server. Invalid when QUrl does not read the same server.
QUrl RequestUrl(std::string_view address) {
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    if (!authority) return {};
    const auto offset = [address](std::string_view part) {
        return static_cast<std::size_t>(part.data() - address.data());
    };
    std::string bare(address);
    if (authority->userInfo) {
        bare = std::string(address.substr(0, offset(*authority->userInfo))) +
               std::string(address.substr(offset(authority->server)));
    }
    QUrl url(QString::fromStdString(bare), QUrl::TolerantMode);
    if (authority->userInfo) {
        const std::string_view user = *authority->userInfo;
        const std::size_t colon = user.find(':');
        url.setUserName(Utf8(user.substr(0, colon)), QUrl::TolerantMode);
        if (colon != std::string_view::npos) {
            url.setPassword(Utf8(user.substr(colon + 1)), QUrl::TolerantMode);
        }
    }
    QUrl server;
    server.setHost(Utf8(authority->host), QUrl::TolerantMode);
    if (!url.isValid() || server.host().isEmpty() || url.host() != server.host()) return {};
    return url;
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
            const QUrl url = RequestUrl(text);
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
