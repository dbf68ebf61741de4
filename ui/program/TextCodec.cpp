/*
 * Converts between stored bytes and QString, UTF-8 through Qt and code page 1250 through the
 * core's table. Each call makes its own converter, so nothing carries over to the next.
 */
#include "ui/program/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "core/cp1250.h"

namespace lomtrak::ui {

QString TextCodec::Decode(std::string_view bytes) const {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (encoding_ == TextEncoding::kUtf8) {
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
            .decode(view);
    }
    // Each byte becomes exactly one UTF-16 unit, so three bytes need three units. The text starts
    // uninitialized and relies on the conversion to fill all of it.
    QString text(view.size(), Qt::Uninitialized);
    Cp1250ToUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::optional<std::string> TextCodec::Encode(const QString& text) const {
    if (encoding_ == TextEncoding::kUtf8) {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // encode() returns a deferred result; storing it as a QByteArray runs the conversion,
        // which must happen before hasError() is asked.
        const QByteArray bytes = encoder.encode(text);
        // A lone surrogate half would be written as a substitute.
        if (encoder.hasError()) return std::nullopt;
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    return Utf16ToCp1250(std::u16string_view(units, static_cast<std::size_t>(text.size())));
}

}  // namespace lomtrak::ui
