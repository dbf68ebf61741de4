#include "ui/program/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lomtrak::ui {

namespace {
const char* NameOf(TextCodec::Encoding encoding) {
    return encoding == TextCodec::Encoding::Utf8 ? "UTF-8" : "windows-1250";
}
}  // namespace

TextCodec::TextCodec(Encoding encoding) : encoding_(encoding) {}

TextCodec::TextCodec(const TextCodec& other) : encoding_(other.encoding_) {}

TextCodec& TextCodec::operator=(const TextCodec& other) {
    if (this != &other && encoding_ != other.encoding_) {
        encoding_ = other.encoding_;
        decoder_.reset();
        encoder_.reset();
    }
    return *this;
}

TextCodec::~TextCodec() = default;

QString TextCodec::Decode(std::string_view bytes) const {
    if (!decoder_) {
        decoder_ =
            std::make_unique<QStringDecoder>(NameOf(encoding_), QStringDecoder::Flag::Stateless);
    }
    return decoder_->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<std::string> TextCodec::Encode(const QString& text) const {
    if (!encoder_) {
        encoder_ =
            std::make_unique<QStringEncoder>(NameOf(encoding_), QStringEncoder::Flag::Stateless);
    }
    const QByteArray bytes = encoder_->encode(text);
    if (encoder_->hasError()) {
        // The error stays with the converter (and resetting ICU's converter closes it): the
        // next text gets a new one.
        encoder_.reset();
        return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lomtrak::ui
