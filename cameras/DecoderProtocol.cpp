#include "cameras/DecoderProtocol.h"

#include <QDataStream>
#include <QIODevice>

namespace lomtrak::ui::decoder {

namespace {
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
constexpr int kArgumentCount = 5;
}  // namespace

QByteArray Frame(const QByteArray& body) {
    QByteArray frame;
    frame.reserve(kFrameHeader + body.size());
    const auto length = static_cast<quint32>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.append(char((length >> shift) & 0xFF));
    frame.append(body);
    return frame;
}

quint32 FrameLength(const char* header) {
    quint32 length = 0;
    for (int i = 0; i < kFrameHeader; ++i) length = (length << 8) | quint8(header[i]);
    return length;
}

QByteArray RequestFrame(Request kind, const QByteArray& payload) {
    const auto length = static_cast<quint32>(1 + payload.size());
    QByteArray frame;
    frame.reserve(kFrameHeader + length);
    for (int shift = 24; shift >= 0; shift -= 8) frame.append(char((length >> shift) & 0xFF));
    frame.append(char(kind));
    frame.append(payload);
    return frame;
}

QByteArray AnswerBody(const DecodedPicture& picture) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << quint8(picture.problem) << picture.format << qint32(picture.size.width())
        << qint32(picture.size.height()) << qint64(picture.bytes) << picture.thumbnail
        << picture.hash << picture.fingerprint;
    return body;
}

std::optional<DecodedPicture> ParseAnswer(const QByteArray& body) {
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    DecodedPicture picture;
    quint8 problem = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint64 bytes = 0;
    in >> problem >> picture.format >> width >> height >> bytes >> picture.thumbnail >>
        picture.hash >> picture.fingerprint;
    if (in.status() != QDataStream::Ok || !in.atEnd() ||
        problem > quint8(DecodedPicture::Problem::TooLarge)) {
        return std::nullopt;
    }
    // The stream reads into buffers grown to a power of two; what the lines keep of the
    // answer, for every camera of a long list, takes its own size.
    for (QByteArray* kept : {&picture.thumbnail, &picture.hash, &picture.fingerprint}) {
        kept->squeeze();
    }
    picture.problem = DecodedPicture::Problem(problem);
    picture.size = QSize(width, height);
    picture.bytes = bytes;
    return picture;
}

QStringList Arguments(const DecodeLimits& limits) {
    return {QString::number(limits.thumbnail.width()), QString::number(limits.thumbnail.height()),
            QString::number(limits.maxBytes), QString::number(limits.maxPixels),
            QString::number(limits.allocationLimitMb)};
}

std::optional<DecodeLimits> ParseArguments(const QStringList& arguments) {
    if (arguments.size() != kArgumentCount) return std::nullopt;
    bool ok[kArgumentCount] = {};
    DecodeLimits limits;
    limits.thumbnail = QSize(arguments[0].toInt(&ok[0]), arguments[1].toInt(&ok[1]));
    limits.maxBytes = arguments[2].toLongLong(&ok[2]);
    limits.maxPixels = arguments[3].toLongLong(&ok[3]);
    limits.allocationLimitMb = arguments[4].toInt(&ok[4]);
    for (const bool each : ok) {
        if (!each) return std::nullopt;
    }
    if (limits.thumbnail.isEmpty() || limits.maxBytes < 0 || limits.maxPixels < 1) {
        return std::nullopt;
    }
    return limits;
}

}  // namespace lomtrak::ui::decoder
