#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak::ui {

// Converts between the core's stored bytes and Qt text. Data files are Windows files in code
// page 1250; a file that starts with a UTF-8 byte-order mark holds UTF-8 instead.
class TextCodec {
public:
    enum class Encoding { Cp1250, Utf8 };

    explicit TextCodec(Encoding encoding = Encoding::Cp1250) : encoding_(encoding) {}
    Encoding encoding() const { return encoding_; }

    QString Decode(std::string_view bytes) const;
    // Empty when the text holds a character the encoding cannot store: such text is refused,
    // never stored with a substitute.
    std::optional<std::string> Encode(const QString& text) const;
    bool CanEncode(const QString& text) const { return Encode(text).has_value(); }

private:
    Encoding encoding_;
};

}  // namespace lomtrak::ui
