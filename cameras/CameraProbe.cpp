#include "cameras/CameraProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <exception>
#include <new>

#include "cameras/CameraFailures.h"
#include "core/camera_status.h"
#include "core/multipart_stream.h"
#include "lomtrak_version.h"

namespace lomtrak::ui {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// "text/html" of "text/html; charset=utf-8".
QString MediaType(const QString& contentType) {
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// MediaType() has lowered the case, so "Multipart/Mixed; boundary=x" passes too.
bool IsMultipart(const QString& contentType) {
    return MediaType(contentType).startsWith(QLatin1String("multipart/"));
}

// Types that say nothing of what the answer holds: its first bytes tell.
bool TellsNothing(const QString& contentType) {
    const QString type = MediaType(contentType);
    return type.isEmpty() || type == QLatin1String("application/octet-stream") ||
           type == QLatin1String("binary/octet-stream");
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QNetworkRequest CameraProbe::RequestFor(const CameraTarget& target, int silenceMs) {
    QNetworkRequest request(target.url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Lomtrak/" LOMTRAK_VERSION));
    // The check follows redirects itself, so that the server a redirect leads to gets its
    // requests through its own queue and limits, and a failure there is the one reported.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(silenceMs);
    // Each check must see the camera as it is now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // A picture gains nothing from compression, and a compressed answer could inflate a
    // thousandfold: the server is asked for the bytes as they are, and what it sends is read
    // as sent (Qt decompresses only when it chose the encodings itself).
    request.setRawHeader("Accept-Encoding", "identity");
    if (!target.ifNoneMatch.isEmpty()) request.setRawHeader("If-None-Match", target.ifNoneMatch);
    if (!target.ifModifiedSince.isEmpty()) {
        request.setRawHeader("If-Modified-Since", target.ifModifiedSince);
    }
    return request;
}

CameraProbe::CameraProbe(const CameraLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits) {
    totalTimer_.setSingleShot(true);
    connect(&totalTimer_, &QTimer::timeout, this, [this] {
        guarded([this] {
            // Nothing came at all: the server was never reached.
            outcome_.connectFailed = manager_ != nullptr && !headers_;
            timedOut_ = manager_ != nullptr;
            fail(Text(SlowAnswerReason(limits_.totalMs)));
        });
    });
}

CameraProbe* CameraProbe::Web(QNetworkAccessManager* manager, PictureDecoders* decoders,
                              AnswerBytes* budget, std::shared_ptr<ServerTraffic> traffic,
                              const CameraTarget& target, const CameraLimits& limits,
                              qint64 spentMs, QObject* parent) {
    auto* probe = new CameraProbe(limits, parent);
    probe->manager_ = manager;
    probe->budget_ = budget;
    probe->traffic_ = std::move(traffic);
    probe->decoders_ = decoders;
    probe->target_ = target;
    probe->spentMs_ = spentMs;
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
    leaveAwaiting();
    if (budget_ != nullptr) budget_->release(this);
    dropReply();
    delete decoding_;  // ends a decode still running
}

template <typename Work>
void CameraProbe::guarded(Work work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        fail(Text(kReasonOutOfMemory));
    } catch (const std::exception& error) {
        fail(Text(NetworkReason(error.what())));
    }
}

void CameraProbe::start() {
    elapsed_.start();
    // The limit holds for the whole check: the request, the redirects before it, the decode.
    totalTimer_.start(static_cast<int>(std::max<qint64>(0, limits_.totalMs - spentMs_)));
    if (manager_ == nullptr) {
        decoding_ = decoders_->decodeFile(file_, this);
        connect(decoding_, &PictureDecoding::finished, this, &CameraProbe::decoded);
        return;
    }
    reply_ = manager_->get(RequestFor(target_, limits_.silenceMs));
    if (traffic_) {
        ++traffic_->awaiting;
        awaiting_ = true;
    }
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this,
            [this] { guarded([this] { headersArrived(); }); });
    connect(reply_, &QNetworkReply::readyRead, this,
            [this] { guarded([this] { readArrived(); }); });
    connect(reply_, &QNetworkReply::finished, this,
            [this] { guarded([this] { replyFinished(); }); });
    // TLS errors are never ignored: the handshake fails and the reason is told.
    connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && sslDetail_.isEmpty())
            sslDetail_ = SslErrorReason(errors.first().error());
    });
}

void CameraProbe::headersArrived() {
    if (done_ || reply_ == nullptr || headers_) return;
    const QVariant statusCode = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusCode.isValid()) return;  // not the answer yet
    headers_ = true;
    const int status = statusCode.toInt();
    leaveAwaiting();
    if (traffic_) {
        // The header as it came: the status line, each field's line, the empty line.
        const QString phrase =
            reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        qint64 size = 17 + phrase.toUtf8().size();
        for (const auto& [name, value] : reply_->rawHeaderPairs())
            size += name.size() + value.size() + 4;
        traffic_->delivered += size;
    }
    outcome_.httpStatus = status;
    outcome_.etag = reply_->rawHeader("ETag");
    outcome_.lastModified = reply_->rawHeader("Last-Modified");
    outcome_.lastModifiedTime = reply_->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    const QUrl location = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (IsRedirect(status) && location.isValid()) {
        const QUrl next = reply_->url().resolved(location);
        done_ = true;
        totalTimer_.stop();
        dropReply();
        emit redirected(next, status);
        return;
    }
    if (status == 304) {
        outcome_.notModified = true;
        finish(CameraOutcome::State::Answers, Text(kCameraNotModified));
        return;
    }
    const QString phrase = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString refused = FailureReason(QNetworkReply::NoError, status, phrase, {}, 0);
    if (!refused.isEmpty()) {
        fail(refused);
        return;
    }
    // A declared size over the cap is refused before any of it is read.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.maxBytes) {
        fail(Text(TooLargeReason(limits_.maxBytes)));
        return;
    }
    contentType_ = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    if (IsMultipart(contentType_)) {
        const std::string boundary = MultipartBoundary(contentType_.toStdString());
        if (!boundary.empty()) {
            stream_ = std::make_unique<MultipartFirstPart>(
                boundary, static_cast<std::size_t>(limits_.maxBytes));
            body_ = Body::Stream;
            return;
        }
    }
    body_ = TellsNothing(contentType_) ? Body::Sniffing : Body::Plain;
    // An answer that says its size (the cap is checked above) is read without regrowing.
    if (length.isValid()) data_.reserve(static_cast<qsizetype>(length.toLongLong()));
}

void CameraProbe::readArrived() {
    if (done_ || reply_ == nullptr) return;
    if (!headers_) headersArrived();
    // The read buffer holds at most kReadBufferBytes, so this takes one small piece at a time.
    while (!done_ && reply_ != nullptr && reply_->bytesAvailable() > 0) {
        const qint64 piece = std::min(reply_->bytesAvailable(), kReadBufferBytes);
        // Without room in the budget the piece stays in Qt's buffer, which stops the socket.
        if (budget_ != nullptr &&
            !budget_->take(this, piece, [this] { guarded([this] { readArrived(); }); })) {
            return;
        }
        QByteArray bytes = reply_->read(piece);
        if (traffic_) traffic_->delivered += bytes.size();
        take(std::move(bytes));
    }
    if (finishPending_ && !done_ && reply_ != nullptr) {
        finishPending_ = false;
        replyFinished();
    }
}

void CameraProbe::take(QByteArray chunk) {
    if (chunk.isEmpty()) return;
    if (body_ == Body::Stream) {
        using State = MultipartFirstPart::State;
        switch (stream_->Feed(View(chunk))) {
            case State::Reading:
                return;
            case State::Complete: {
                // A stream counts by its first picture; the rest is never read.
                dropReply();
                std::string& part = stream_->part();
                QByteArray picture(part.data(), static_cast<qsizetype>(part.size()));
                stream_.reset();
                decode(std::move(picture));
                return;
            }
            case State::TooLarge:
                fail(Text(TooLargeReason(limits_.maxBytes)));
                return;
            case State::Malformed:
                fail(Text(kReasonUnreadablePicture));
                return;
        }
        return;
    }
    if (data_.size() + chunk.size() > limits_.maxBytes) {
        fail(Text(TooLargeReason(limits_.maxBytes)));
        return;
    }
    // Grown by half at a time but never past the cap, so a body near the cap costs no more
    // than the cap.
    const qsizetype needed = data_.size() + chunk.size();
    if (needed > data_.capacity()) {
        data_.reserve(static_cast<qsizetype>(std::min<qint64>(
            limits_.maxBytes, std::max<qint64>(needed, data_.capacity() * 3 / 2))));
    }
    data_.append(chunk);
    if (body_ != Body::Sniffing) return;
    std::string boundary;
    switch (SniffBody(View(data_), &boundary)) {
        case BodyKind::NeedMore:
            return;
        case BodyKind::Multipart: {
            // ffmpeg's stream sent as octets: read as the stream it is.
            stream_ = std::make_unique<MultipartFirstPart>(
                boundary, static_cast<std::size_t>(limits_.maxBytes));
            body_ = Body::Stream;
            take(std::exchange(data_, {}));
            return;
        }
        case BodyKind::Picture:
            signature_ = true;
            body_ = Body::Plain;
            return;
        case BodyKind::Other:
            body_ = Body::Plain;
            return;
    }
}

void CameraProbe::replyFinished() {
    if (done_ || reply_ == nullptr) return;
    if (!headers_) headersArrived();
    if (done_) return;
    // A reply ended by its transfer time-out is closed already.
    if (reply_->isOpen()) {
        readArrived();
        if (done_) return;
        if (reply_->bytesAvailable() > 0) {
            finishPending_ = true;
            return;
        }
    }
    const QNetworkReply::NetworkError error = reply_->error();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString phrase = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString detail = sslDetail_.isEmpty() ? reply_->errorString() : sslDetail_;
    const QString reason = FailureReason(error, status, phrase, detail, limits_.silenceMs);
    // The guard shut its connection down under a header without end (HeaderGuard.h).
    if (!reason.isEmpty() && !headers_ && traffic_ && traffic_->endless) {
        endlessHeader();
        return;
    }
    if (!reason.isEmpty()) {
        // Refused, unknown, or silent before its first byte: the server was never reached.
        outcome_.connectFailed = error == QNetworkReply::ConnectionRefusedError ||
                                 error == QNetworkReply::HostNotFoundError ||
                                 (!headers_ && (error == QNetworkReply::OperationCanceledError ||
                                                error == QNetworkReply::TimeoutError));
        timedOut_ =
            error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        fail(reason);
        return;
    }
    dropReply();
    if (body_ == Body::Stream) {
        // The stream ended before its first part was whole.
        fail(Text(kReasonUnreadablePicture));
        return;
    }
    decode(std::exchange(data_, {}));
}

void CameraProbe::decode(QByteArray data) {
    answerMs_ = spentMs_ + elapsed_.elapsed();
    outcome_.bytes = data.size();
    decoding_ = decoders_->decode(std::move(data), this);
    connect(decoding_, &PictureDecoding::finished, this,
            [this](const DecodedPicture& picture) { guarded([&] { decoded(picture); }); });
}

void CameraProbe::decoded(const DecodedPicture& picture) {
    if (done_) return;
    // The decoding tells once; it is deleted after it has told.
    if (decoding_ != nullptr) std::exchange(decoding_, nullptr)->deleteLater();
    using Problem = DecodedPicture::Problem;
    const QString type = MediaType(contentType_);
    switch (picture.problem) {
        case Problem::None: {
            const qint64 milliseconds = manager_ ? answerMs_ : elapsed_.elapsed();
            CameraAnswer answer{picture.format.toStdString(), picture.size.width(),
                                picture.size.height(), picture.bytes, milliseconds};
            outcome_.bytes = picture.bytes;
            outcome_.pictureHash = picture.hash;
            outcome_.fingerprint = picture.fingerprint;
            finish(CameraOutcome::State::Answers, Text(CameraAnswerStatus(answer)),
                   picture.thumbnail);
            return;
        }
        case Problem::FileMissing:
            fail(Text(kReasonFileMissing));
            return;
        case Problem::FileUnreadable:
            fail(Text(kReasonFileUnreadable));
            return;
        case Problem::NotRegularFile:
            fail(Text(kReasonNotRegularFile));
            return;
        case Problem::TooLarge:
            fail(Text(TooLargeReason(limits_.maxBytes)));
            return;
        case Problem::TooManyPixels:
            fail(Text(TooManyPixelsReason(picture.size.width(), picture.size.height())));
            return;
        case Problem::NotPicture:
            // Something known that is no camera picture (SVG, TIFF, a page …) is named by what
            // the answer said it was, a file by what it is; bytes of no known kind, and packed
            // bytes (never unpacked here), are told as any unreadable picture is.
            if (!picture.format.isEmpty() && picture.format != "GZIP" && picture.format != "ZIP") {
                fail(Text(NotPictureReason(manager_ && !type.isEmpty()
                                               ? type.toStdString()
                                               : picture.format.toLower().toStdString())));
                return;
            }
            break;
        case Problem::Unreadable:
            break;
    }
    // A camera that sent a page instead of a picture is named by what it sent.
    if (manager_ == nullptr || signature_ || type.startsWith(QLatin1String("image/")) ||
        IsMultipart(type)) {
        fail(Text(kReasonUnreadablePicture));
    } else {
        fail(Text(NotPictureReason(type.toStdString())));
    }
}

void CameraProbe::endlessHeader() {
    if (!awaitingHeaders()) return;
    timedOut_ = true;
    fail(Text(kReasonEndlessHeader));
}

void CameraProbe::fail(const QString& reason) {
    finish(CameraOutcome::State::Unreachable, Text(CameraUnreachableStatus(reason.toStdString())));
}

void CameraProbe::finish(CameraOutcome::State state, QString status, QByteArray thumbnail) {
    if (done_) return;
    done_ = true;
    leaveAwaiting();
    totalTimer_.stop();
    dropReply();
    dropDecoding();
    data_.clear();
    stream_.reset();
    if (budget_ != nullptr) budget_->release(this);
    CameraOutcome outcome = std::move(outcome_);
    outcome.state = state;
    outcome.status = std::move(status);
    outcome.thumbnail = std::move(thumbnail);
    if (outcome.milliseconds == 0) {
        outcome.milliseconds = answerMs_ > 0 ? answerMs_ : spentMs_ + elapsed_.elapsed();
    }
    emit finished(outcome);
}

void CameraProbe::dropReply() {
    if (reply_ == nullptr) return;
    // reply_ is cleared first, so a nested call finds nothing to drop.
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    // Must come before abort(), which emits finished at once: replyFinished() would otherwise take
    // the probe's own abort for a camera failure.
    reply->disconnect(this);
    reply->abort();
    // This often runs inside one of the reply's own signals, where deleting it directly would pull
    // it from under its caller.
    reply->deleteLater();
}

void CameraProbe::leaveAwaiting() {
    if (std::exchange(awaiting_, false)) --traffic_->awaiting;
}

void CameraProbe::dropDecoding() {
    // Deleting a decoding ends its decode at once (the total limit, a stop).
    delete std::exchange(decoding_, nullptr);
}

}  // namespace lomtrak::ui
