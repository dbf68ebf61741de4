#pragma once

#include <QNetworkReply>
#include <QSslError>
#include <QString>

namespace lomtrak::ui {

// The reason a web camera counts as "Nedostupná", from what the reply ended with: a refused
// redirect first, then an HTTP status outside 2xx (its reason phrase after the code), then the
// network error (NetworkErrorReason).
// `detail` is what the network layer said: the Czech text of a failed handshake's TLS error
// (SslErrorReason) or Qt's own English error text, which never reaches the status. `silenceMs`
// is the silence limit the request ran with. Empty when the reply ended well and its body
// decides.
QString FailureReason(QNetworkReply::NetworkError error, int httpStatus,
                      const QString& reasonPhrase, const QString& detail, int silenceMs);

// The Czech reason of every network error a request can end with; empty for NoError. `detail`
// and `silenceMs` as for FailureReason.
QString NetworkErrorReason(QNetworkReply::NetworkError error, const QString& detail, int silenceMs);

// What a TLS error means, in Czech ("certifikát je podepsaný sám sebou"): the detail of
// "chyba zabezpečeného spojení: …".
QString SslErrorReason(QSslError::SslError error);

}  // namespace lomtrak::ui
