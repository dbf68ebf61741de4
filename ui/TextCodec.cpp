/*
 * Converts stored bytes to QString and back with a fresh stateless Qt converter per call, so
 * nothing carries over from one text to the next.
 */
#include "ui/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lomtrak::ui {

namespace {
const char* NameOf(TextCodec::Encoding encoding) {
    return encoding == TextCodec::Encoding::Utf8 ? "UTF-8" : "windows-1250";
}
}  // namespace

QString TextCodec::Decode(std::string_view bytes) const {
    QStringDecoder decoder(NameOf(encoding_), QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<std::string> TextCodec::Encode(const QString& text) const {
    QStringEncoder encoder(NameOf(encoding_), QStringEncoder::Flag::Stateless);
    // encode() is lazy and runs when it becomes a QByteArray; with `auto` here, hasError() would
    // be asked too early.
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lomtrak::ui
