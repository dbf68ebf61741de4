#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "cameras/PictureDecoder.h"
#include "ui/modules/CameraOutcome.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace lomtrak::ui {

// One entry's check: a GET of a web address or the read of a local file, then the decode of
// the picture into a thumbnail off the user interface thread. Emits `finished` once, unless it
// is destroyed first: destroying a probe aborts its request at once and nothing is told.
class CameraProbe : public QObject {
    Q_OBJECT

public:
    // The request a web probe sends: User-Agent "Lomtrak/<version>", at most five redirects,
    // never to a less safe scheme, and the silence limit as the transfer time-out.
    static QNetworkRequest RequestFor(const QUrl& url, int silenceMs);

    // `manager` and `decoders` must outlive the probe.
    static CameraProbe* Web(QNetworkAccessManager* manager, PictureDecoders* decoders,
                            const QUrl& url, const CameraLimits& limits, QObject* parent);
    static CameraProbe* LocalFile(PictureDecoders* decoders, const QString& path,
                                  const CameraLimits& limits, QObject* parent);
    ~CameraProbe() override;

    void start();

signals:
    void finished(const lomtrak::ui::CameraOutcome& outcome);

private:
    CameraProbe(const CameraLimits& limits, QObject* parent);

    void readArrived();
    void replyFinished();
    void decode(QByteArray data);
    void decoded(const DecodedPicture& picture);
    void fail(const QString& reason);
    void finish(CameraOutcome outcome);
    void dropReply();

    CameraLimits limits_;
    QNetworkAccessManager* manager_ = nullptr;
    QUrl url_;
    QString file_;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    QByteArray boundary_;  // of a multipart stream, once its headers arrived
    QString contentType_;
    QString sslDetail_;
    QElapsedTimer elapsed_;
    qint64 answerMs_ = 0;
    QTimer totalTimer_;
    PictureDecoders* decoders_ = nullptr;
    PictureDecoding* decoding_ = nullptr;
    bool done_ = false;
};

}  // namespace lomtrak::ui
