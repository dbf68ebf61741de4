#pragma once

#include <QNetworkReply>
#include <QString>

namespace lomtrak::ui {

// The reason a web camera counts as "Nedostupná", from what the reply ended with: a refused
// redirect first, then an HTTP status outside 2xx (its reason phrase after the code), then the
// network error.
// `detail` is what the network layer said (the TLS error of a failed handshake, the text of an
// unexpected error); `silenceMs` is the silence limit the request ran with. Empty when the
// reply ended well and its body decides.
QString FailureReason(QNetworkReply::NetworkError error, int httpStatus,
                      const QString& reasonPhrase, const QString& detail, int silenceMs);

}  // namespace lomtrak::ui
