/*
 * Turns the way a request failed into the Czech reason shown for it. FailureReason chooses the
 * source: a refused redirect first, then an HTTP status outside 2xx, and otherwise the network
 * error, which NetworkErrorReason maps to a text. Certificate errors take two steps:
 * SslErrorReason gives the text for a code, and that text, handed back as `detail`, is recognised
 * by looking it up in the same table. Nothing here keeps state, so the result depends on the
 * arguments alone.
 */
#include "cameras/CameraFailures.h"

#include <string>

#include "core/camera_status.h"

namespace lomtrak::ui {

namespace {

// The length is passed along because a string_view need not end in a zero byte. The QString holds
// its own copy, so the view may point into a temporary.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// For failures of the network itself: the text goes through NetworkReason before it becomes a
// QString, while texts returned without this helper are shown as they stand.
QString Network(std::string_view czech) { return Text(NetworkReason(czech)); }

// The TLS errors Qt knows, each with its Czech text.
struct SslText {
    QSslError::SslError error;
    // UTF-8 bytes of a string literal, so the pointer stays valid for the whole run; both lookups
    // decode it with fromUtf8.
    const char* text;
};
// Searched by code in SslErrorReason and by text in IsSslErrorReason. Each code stands here once,
// so the order does not matter; two codes may share a text, as NoError and UnspecifiedError do,
// because the search by text only asks whether it is present.
constexpr SslText kSslTexts[] = {
    {QSslError::NoError, "neurčená chyba"},
    {QSslError::UnableToGetIssuerCertificate, "nelze získat certifikát vydavatele"},
    {QSslError::UnableToDecryptCertificateSignature, "podpis certifikátu nelze rozšifrovat"},
    {QSslError::UnableToDecodeIssuerPublicKey, "veřejný klíč vydavatele nelze přečíst"},
    {QSslError::CertificateSignatureFailed, "podpis certifikátu je neplatný"},
    {QSslError::CertificateNotYetValid, "certifikát ještě neplatí"},
    {QSslError::CertificateExpired, "certifikátu vypršela platnost"},
    {QSslError::InvalidNotBeforeField, "certifikát má neplatný začátek platnosti"},
    {QSslError::InvalidNotAfterField, "certifikát má neplatný konec platnosti"},
    {QSslError::SelfSignedCertificate, "certifikát je podepsaný sám sebou"},
    {QSslError::SelfSignedCertificateInChain,
     "řetězec certifikátů začíná certifikátem podepsaným sám sebou"},
    {QSslError::UnableToGetLocalIssuerCertificate, "vydavatel certifikátu není známý"},
    {QSslError::UnableToVerifyFirstCertificate, "certifikát nelze ověřit"},
    {QSslError::CertificateRevoked, "certifikát byl odvolán"},
    {QSslError::InvalidCaCertificate, "certifikát certifikační autority je neplatný"},
    {QSslError::PathLengthExceeded, "řetězec certifikátů je příliš dlouhý"},
    {QSslError::InvalidPurpose, "certifikát není určen k zabezpečení serveru"},
    {QSslError::CertificateUntrusted, "certifikát není důvěryhodný"},
    {QSslError::CertificateRejected, "certifikát je odmítnut"},
    {QSslError::SubjectIssuerMismatch, "vydavatel certifikátu nesouhlasí"},
    {QSslError::AuthorityIssuerSerialNumberMismatch,
     "sériové číslo vydavatele certifikátu nesouhlasí"},
    {QSslError::NoPeerCertificate, "server neposlal certifikát"},
    {QSslError::HostNameMismatch, "certifikát patří jinému serveru"},
    {QSslError::NoSslSupport, "zabezpečené spojení není k dispozici"},
    {QSslError::CertificateBlacklisted, "certifikát je zakázaný"},
    {QSslError::CertificateStatusUnknown, "stav certifikátu není známý"},
    {QSslError::OcspNoResponseFound, "OCSP neposlal odpověď"},
    {QSslError::OcspMalformedRequest, "OCSP odmítl dotaz jako chybný"},
    {QSslError::OcspMalformedResponse, "OCSP poslal chybnou odpověď"},
    {QSslError::OcspInternalError, "OCSP ohlásil vnitřní chybu"},
    {QSslError::OcspTryLater, "OCSP je přetížený"},
    {QSslError::OcspSigRequred, "OCSP vyžaduje podepsaný dotaz"},
    {QSslError::OcspUnauthorized, "OCSP odmítl dotaz jako neoprávněný"},
    {QSslError::OcspResponseCannotBeTrusted, "odpověď OCSP není důvěryhodná"},
    {QSslError::OcspResponseCertIdUnknown, "odpověď OCSP patří jinému certifikátu"},
    {QSslError::OcspResponseExpired, "odpověď OCSP je prošlá"},
    {QSslError::OcspStatusUnknown, "OCSP nezná stav certifikátu"},
    {QSslError::UnspecifiedError, "neurčená chyba"},
};

// Whether `detail` is one of SslErrorReason's texts, not Qt's own.
bool IsSslErrorReason(const QString& detail) {
    // The whole text must match: a detail with anything added before or after a table text counts
    // as foreign.
    for (const SslText& known : kSslTexts) {
        if (detail == QString::fromUtf8(known.text)) return true;
    }
    return false;
}

}  // namespace

QString SslErrorReason(QSslError::SslError error) {
    // A linear search is enough for a few dozen entries looked up only when a connection fails.
    for (const SslText& known : kSslTexts) {
        if (known.error == error) return QString::fromUtf8(known.text);
    }
    // A code the table lacks still gives a text with its number, for example 99 gives "neznámá
    // chyba (kód 99)", so the result is never empty.
    return QStringLiteral("neznámá chyba (kód %1)").arg(int(error));
}

// Picks the most telling of the facts about one failed reply. A 302 with TooManyRedirectsError
// tells of the redirects, a 404 with ContentNotFoundError tells of the status, and a 200 whose
// connection closed midway tells of the closed connection.
QString FailureReason(QNetworkReply::NetworkError error, int httpStatus,
                      const QString& reasonPhrase, const QString& detail, int silenceMs) {
    // A refused redirect ends with the redirect's own status (302 …): the refusal says more.
    switch (error) {
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::ProtocolUnknownError:
            return NetworkErrorReason(error, detail, silenceMs);
        default:
            break;
    }
    // Zero means that no status arrived. Both zero and 200 to 299 fall through to the network
    // error, since a good status says nothing about why the reply failed.
    if (httpStatus != 0 && (httpStatus < 200 || httpStatus > 299)) {
        return Text(HttpStatusReason(httpStatus, reasonPhrase.toStdString()));
    }
    return NetworkErrorReason(error, detail, silenceMs);
}

// Maps the error alone, without looking at any status. `detail` matters only to a failed TLS
// handshake and `silenceMs` only to a time-out; the other cases ignore both.
QString NetworkErrorReason(QNetworkReply::NetworkError error, const QString& detail,
                           int silenceMs) {
    using E = QNetworkReply;
    // The switch has no default, so a compiler that checks enum switches can point out an error Qt
    // adds; such a value meanwhile reaches the return after the switch.
    switch (error) {
        case E::NoError:
            // An empty string means that there is no failure to tell.
            return {};
        case E::ConnectionRefusedError:
            return Text(kReasonRefused);
        case E::RemoteHostClosedError:
            return Text(kReasonClosed);
        case E::HostNotFoundError:
            return Text(kReasonUnknownServer);
        // A transfer time-out ends the reply as cancelled; the probe's own stops never get here.
        case E::TimeoutError:
        case E::OperationCanceledError:
            return Text(SilenceReason(silenceMs));
        case E::SslHandshakeFailedError: {
            // Without a certificate error the handshake failed on its own terms (no common
            // protocol or cipher, a peer that speaks no TLS).
            const QString czech =
                IsSslErrorReason(detail) ? detail : QStringLiteral("spojení nelze zabezpečit");
            // Only a text from the table gets this far unchanged; Qt's own message, which may be
            // in another language, has been replaced by the general one.
            return Text(SecureConnectionReason(czech.toStdString()));
        }
        case E::TemporaryNetworkFailureError:
            return Network("síť je dočasně nedostupná");
        case E::NetworkSessionFailedError:
            return Network("připojení k síti selhalo");
        case E::BackgroundRequestNotAllowedError:
            return Network("požadavek na pozadí není dovolen");
        case E::TooManyRedirectsError:
            // The redirect reasons are the same constants CameraCheck uses when it refuses a
            // redirect itself, so both refusals read alike.
            return Text(kReasonTooManyRedirects);
        case E::InsecureRedirectError:
            return Text(kReasonInsecureRedirect);
        case E::UnknownNetworkError:
            return Network("neznámá chyba");
        case E::ProxyConnectionRefusedError:
            return QStringLiteral("proxy server odmítl spojení");
        case E::ProxyConnectionClosedError:
            return QStringLiteral("proxy server ukončil spojení");
        case E::ProxyNotFoundError:
            return QStringLiteral("neznámý proxy server");
        case E::ProxyTimeoutError:
            return QStringLiteral("proxy server neodpověděl");
        case E::ProxyAuthenticationRequiredError:
            // Borrows the wording of HTTP status 407, proxy authentication required, with an empty
            // reason phrase because none came from a server.
            return Text(HttpStatusReason(407, {}));
        case E::UnknownProxyError:
            return QStringLiteral("chyba proxy serveru");
        // The content and server errors come with their HTTP status, which FailureReason tells
        // first; these are for an answer without one.
        case E::ContentAccessDenied:
            return QStringLiteral("přístup odepřen");
        case E::ContentOperationNotPermittedError:
            return QStringLiteral("požadavek není dovolen");
        case E::ContentNotFoundError:
            return QStringLiteral("obrázek nenalezen");
        case E::AuthenticationRequiredError:
            // Status 401 in the same way, so a missing login reads the same whether or not the
            // status arrived.
            return Text(HttpStatusReason(401, {}));
        case E::ContentReSendError:
            return QStringLiteral("požadavek nelze odeslat znovu");
        case E::ContentConflictError:
            return QStringLiteral("požadavek je v rozporu se stavem serveru");
        case E::ContentGoneError:
            return QStringLiteral("obrázek už neexistuje");
        // With a status of 2xx Qt ends so only a body it cannot inflate (a broken gzip or
        // deflate stream, or one past its decompression guard).
        case E::UnknownContentError:
            return QStringLiteral("odpověď nelze rozbalit");
        case E::ProtocolUnknownError:
            return Text(kReasonOtherSchemeRedirect);
        case E::ProtocolInvalidOperationError:
            return QStringLiteral("server odmítl požadavek jako chybný");
        case E::ProtocolFailure:
            return QStringLiteral("odpověď nedodržuje protokol HTTP");
        case E::InternalServerError:
            return QStringLiteral("vnitřní chyba serveru");
        case E::OperationNotImplementedError:
            return QStringLiteral("server požadavek nepodporuje");
        case E::ServiceUnavailableError:
            return QStringLiteral("služba serveru je nedostupná");
        case E::UnknownServerError:
            return QStringLiteral("chyba serveru");
    }
    // Reached only by a value without a case above, for example 999, which gives "neznámá chyba
    // (kód 999)" as the text passed on. The joined std::string lives until the end of this
    // statement, long enough for the view that Network takes of it.
    return Network("neznámá chyba (kód " + std::to_string(int(error)) + ")");
}

}  // namespace lomtrak::ui
