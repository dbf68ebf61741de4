#include "cameras/CameraProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include "cameras/CameraFailures.h"
#include "core/camera_status.h"
#include "core/multipart_stream.h"
#include "lomtrak_version.h"

namespace lomtrak::ui {

namespace {

constexpr int kMaxRedirects = 5;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// "text/html" of "text/html; charset=utf-8".
QString MediaType(const QString& contentType) {
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool IsMultipart(const QString& contentType) {
    return MediaType(contentType).startsWith(QLatin1String("multipart/"));
}

}  // namespace

QNetworkRequest CameraProbe::RequestFor(const QUrl& url, int silenceMs) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Lomtrak/" LOMTRAK_VERSION));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(silenceMs);
    // Each check must see the camera as it is now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

CameraProbe::CameraProbe(const CameraLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits) {
    totalTimer_.setSingleShot(true);
    connect(&totalTimer_, &QTimer::timeout, this,
            [this] { fail(Text(SlowAnswerReason(limits_.totalMs))); });
}

CameraProbe* CameraProbe::Web(QNetworkAccessManager* manager, PictureDecoders* decoders,
                              const QUrl& url, const CameraLimits& limits, QObject* parent) {
    auto* probe = new CameraProbe(limits, parent);
    probe->manager_ = manager;
    probe->decoders_ = decoders;
    probe->url_ = url;
    return probe;
}

CameraProbe* CameraProbe::LocalFile(PictureDecoders* decoders, const QString& path,
                                    const CameraLimits& limits, QObject* parent) {
    auto* probe = new CameraProbe(limits, parent);
    probe->decoders_ = decoders;
    probe->file_ = path;
    return probe;
}

CameraProbe::~CameraProbe() {
    done_ = true;
    dropReply();
    delete decoding_;  // ends a decode still running
}

void CameraProbe::start() {
    elapsed_.start();
    if (manager_ == nullptr) {
        decoding_ = decoders_->decodeFile(file_, this);
        connect(decoding_, &PictureDecoding::finished, this, &CameraProbe::decoded);
        return;
    }
    totalTimer_.start(limits_.totalMs);
    reply_ = manager_->get(RequestFor(url_, limits_.silenceMs));
    connect(reply_, &QNetworkReply::readyRead, this, &CameraProbe::readArrived);
    connect(reply_, &QNetworkReply::finished, this, &CameraProbe::replyFinished);
    // TLS errors are never ignored: the handshake fails and the reason is told.
    connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && sslDetail_.isEmpty()) sslDetail_ = SslErrorReason(errors.first().error());
    });
}

void CameraProbe::readArrived() {
    if (done_ || reply_ == nullptr) return;
    if (contentType_.isNull()) {
        contentType_ = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
        if (IsMultipart(contentType_)) {
            boundary_ = QByteArray::fromStdString(MultipartBoundary(contentType_.toStdString()));
        }
    }
    body_ += reply_->readAll();
    if (body_.size() > limits_.maxBytes) {
        fail(Text(TooLargeReason(limits_.maxBytes)));
        return;
    }
    if (boundary_.isEmpty()) return;
    // A stream counts by its first picture; the rest is never read.
    const auto part = FirstMultipartPart(std::string_view(body_.constData(), body_.size()),
                                         std::string_view(boundary_.constData(), boundary_.size()));
    if (!part) return;
    QByteArray picture =
        body_.mid(static_cast<qsizetype>(part->offset), static_cast<qsizetype>(part->size));
    dropReply();
    decode(std::move(picture));
}

void CameraProbe::replyFinished() {
    if (done_ || reply_ == nullptr) return;
    if (contentType_.isNull()) {
        contentType_ = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    }
    // A reply ended by its transfer time-out is closed already.
    if (reply_->isOpen()) body_ += reply_->readAll();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString phrase = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString detail = sslDetail_.isEmpty() ? reply_->errorString() : sslDetail_;
    const QString reason =
        FailureReason(reply_->error(), status, phrase, detail, limits_.silenceMs);
    if (!reason.isEmpty()) {
        fail(reason);
        return;
    }
    if (body_.size() > limits_.maxBytes) {
        fail(Text(TooLargeReason(limits_.maxBytes)));
        return;
    }
    dropReply();
    if (!boundary_.isEmpty()) {
        // The stream ended before its first part was whole.
        fail(Text(std::string(kReasonUnreadablePicture)));
        return;
    }
    decode(std::exchange(body_, {}));
}

void CameraProbe::decode(QByteArray data) {
    totalTimer_.stop();
    answerMs_ = elapsed_.elapsed();
    body_.clear();
    decoding_ = decoders_->decode(std::move(data), this);
    connect(decoding_, &PictureDecoding::finished, this, &CameraProbe::decoded);
}

void CameraProbe::decoded(const DecodedPicture& picture) {
    if (done_) return;
    using Problem = DecodedPicture::Problem;
    switch (picture.problem) {
        case Problem::None: {
            CameraAnswer answer{picture.format.toStdString(), picture.size.width(),
                                picture.size.height(), picture.bytes,
                                manager_ ? answerMs_ : elapsed_.elapsed()};
            finish(CameraOutcome::Of(CameraOutcome::State::Answers,
                                     Text(CameraAnswerStatus(answer)), picture.thumbnail));
            return;
        }
        case Problem::FileMissing:
            fail(Text(std::string(kReasonFileMissing)));
            return;
        case Problem::FileUnreadable:
            fail(Text(std::string(kReasonFileUnreadable)));
            return;
        case Problem::TooLarge:
            fail(Text(TooLargeReason(limits_.maxBytes)));
            return;
        case Problem::NotRegularFile:
        case Problem::TooManyPixels:
        case Problem::NotPicture:
        case Problem::Unreadable:
            break;
    }
    // A camera that sent a page instead of a picture is named by what it sent.
    const QString type = MediaType(contentType_);
    if (manager_ == nullptr || type.startsWith(QLatin1String("image/")) || IsMultipart(type)) {
        fail(Text(std::string(kReasonUnreadablePicture)));
    } else {
        fail(Text(NotPictureReason(type.toStdString())));
    }
}

void CameraProbe::fail(const QString& reason) {
    finish(CameraOutcome::Of(CameraOutcome::State::Unreachable,
                             Text(CameraUnreachableStatus(reason.toStdString()))));
}

void CameraProbe::finish(CameraOutcome outcome) {
    if (done_) return;
    done_ = true;
    totalTimer_.stop();
    dropReply();
    body_.clear();
    emit finished(outcome);
}

void CameraProbe::dropReply() {
    if (reply_ == nullptr) return;
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

}  // namespace lomtrak::ui
