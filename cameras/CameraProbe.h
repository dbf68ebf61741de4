#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "cameras/AnswerBytes.h"
#include "cameras/HeaderGuard.h"
#include "cameras/PictureDecoder.h"
#include "ui/cameras/CameraTarget.h"
#include "ui/modules/CameraOutcome.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace lomtrak {
class MultipartFirstPart;
}

namespace lomtrak::ui {

// One request of an entry's check: a GET of a web address or the read of a local file, then
// the decode of the picture into a thumbnail off the user interface thread. Emits `finished`
// or `redirected` once, unless it is destroyed first: destroying a probe aborts its request and
// its decode at once and nothing is told.
//
// Memory stays bounded whatever the server sends: the reply's read buffer is small, so Qt stops
// reading the socket while the probe has not taken what arrived; a declared Content-Length over
// the cap is refused before any of the body is read; the cap counts the bytes as decoded (after
// any compression); a stream keeps only its first part.
class CameraProbe : public QObject {
    Q_OBJECT

public:
    // Bytes Qt may hold for a reply before the probe takes them.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // The request a web probe sends: User-Agent "Lomtrak/<version>", redirects left to the
    // check (which queues them for the server they lead to), the silence limit as the transfer
    // time-out, and the target's validators for a conditional request.
    static QNetworkRequest RequestFor(const CameraTarget& target, int silenceMs);

    // `manager`, `decoders` and `budget` must outlive the probe; `budget` bounds the bytes of
    // answers all the check's probes hold. `spentMs` is the time the entry's check spent on
    // the redirects that led here: the total limit counts it.
    // `traffic` counts what all the probes of one server were given (HeaderGuard.h).
    static CameraProbe* Web(QNetworkAccessManager* manager, PictureDecoders* decoders,
                            AnswerBytes* budget, std::shared_ptr<ServerTraffic> traffic,
                            const CameraTarget& target, const CameraLimits& limits, qint64 spentMs,
                            QObject* parent);
    static CameraProbe* LocalFile(PictureDecoders* decoders, const QString& path,
                                  const CameraLimits& limits, QObject* parent);
    ~CameraProbe() override;

    void start();
    // The request ended at the silence or the total limit: its connection may be stuck.
    bool timedOut() const { return timedOut_; }
    // A web request whose answer's headers have not all arrived yet.
    bool awaitingHeaders() const { return reply_ != nullptr && !headers_ && !done_; }
    // Its server sent a header without end: the request fails, and its connection is treated
    // as one that timed out.
    void endlessHeader();

signals:
    void finished(const lomtrak::ui::CameraOutcome& outcome);
    // The answer sends the entry on to `target` (resolved against the request's address), with
    // its HTTP status; the probe has hung up.
    void redirected(const QUrl& target, int httpStatus);

private:
    enum class Body { Unknown, Sniffing, Plain, Stream };

    CameraProbe(const CameraLimits& limits, QObject* parent);

    // Slots run inside Qt's event loop: every exception ends the probe as a failure instead.
    template <typename Work>
    void guarded(Work work);
    void headersArrived();
    void readArrived();
    void take(QByteArray chunk);
    void replyFinished();
    void decode(QByteArray data);
    void decoded(const DecodedPicture& picture);
    void fail(const QString& reason);
    void finish(CameraOutcome::State state, QString status, QByteArray thumbnail = {});
    void dropReply();
    void dropDecoding();
    void leaveAwaiting();

    CameraLimits limits_;
    QNetworkAccessManager* manager_ = nullptr;
    AnswerBytes* budget_ = nullptr;
    std::shared_ptr<ServerTraffic> traffic_;
    bool awaiting_ = false;       // counted in traffic_'s requests awaiting headers
    bool finishPending_ = false;  // the reply ended while its last bytes waited for the budget
    CameraTarget target_;
    QString file_;
    QNetworkReply* reply_ = nullptr;
    Body body_ = Body::Unknown;
    QByteArray data_;  // a picture's bytes, or the first bytes of an answer being sniffed
    std::unique_ptr<MultipartFirstPart> stream_;
    QString contentType_;
    QString sslDetail_;
    bool headers_ = false;    // the answer's headers arrived
    bool signature_ = false;  // an answer without a telling type began as a picture does
    QElapsedTimer elapsed_;
    qint64 spentMs_ = 0;
    qint64 answerMs_ = 0;
    QTimer totalTimer_;
    PictureDecoders* decoders_ = nullptr;
    PictureDecoding* decoding_ = nullptr;
    CameraOutcome outcome_;  // what the answer carried so far
    bool done_ = false;
    bool timedOut_ = false;
};

}  // namespace lomtrak::ui
