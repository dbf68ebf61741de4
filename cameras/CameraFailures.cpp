/*
 * Picks one reason text for how a network reply ended. Two switches over the same error stand
 * around the status check, so refused redirects outrank the status, and the other errors count
 * only when the status is 0 or 2xx.
 */
#include "cameras/CameraFailures.h"

#include <string>

#include "core/camera_status.h"

namespace lomtrak::ui {

namespace {
// Goes by the view's length, as a string_view need not end in a null.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
}  // namespace

QString FailureReason(QNetworkReply::NetworkError error, int httpStatus,
                      const QString& reasonPhrase, const QString& detail, int silenceMs) {
    // A refused redirect ends with the redirect's own status (302 …): the refusal says more.
    switch (error) {
        case QNetworkReply::TooManyRedirectsError:
            return Text(kReasonTooManyRedirects);
        case QNetworkReply::InsecureRedirectError:
            return Text(kReasonInsecureRedirect);
        case QNetworkReply::ProtocolUnknownError:
            return Text(kReasonOtherSchemeRedirect);
        default:
            break;
    }
    // Status 0 means no HTTP answer came, so the error decides. A 404 ends here with its own code,
    // though Qt reports an error for it too.
    if (httpStatus != 0 && (httpStatus < 200 || httpStatus > 299)) {
        return Text(HttpStatusReason(httpStatus, reasonPhrase.toStdString()));
    }
    switch (error) {
        case QNetworkReply::NoError:
            return {};
        case QNetworkReply::ConnectionRefusedError:
            return Text(kReasonRefused);
        case QNetworkReply::HostNotFoundError:
            return Text(kReasonUnknownServer);
        // A transfer time-out ends the reply as cancelled; the probe's own stops never get here.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return Text(SilenceReason(silenceMs));
        case QNetworkReply::RemoteHostClosedError:
            return Text(kReasonClosed);
        case QNetworkReply::SslHandshakeFailedError:
            return Text(SecureConnectionReason(detail.toStdString()));
        // Reached only without a status outside 2xx, so the 401 is supplied here, with no phrase.
        case QNetworkReply::AuthenticationRequiredError:
            return Text(HttpStatusReason(401, {}));
        default:
            return Text(NetworkReason(detail.toStdString()));
    }
}

}  // namespace lomtrak::ui
