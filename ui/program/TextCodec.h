#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_encoding.h"

class QStringDecoder;
class QStringEncoder;

namespace lomtrak::ui {

// Converts between the core's stored bytes and Qt text. Data files are Windows files in code
// page 1250; the texts of a Unicode file (UTF-8 or UTF-16LE behind a byte-order mark) are UTF-8
// inside the program.
class TextCodec {
public:
    enum class Encoding { Cp1250, Utf8 };

    explicit TextCodec(Encoding encoding = Encoding::Cp1250);
    // A copy converts as the original does; it opens its own converters.
    TextCodec(const TextCodec& other);
    TextCodec& operator=(const TextCodec& other);
    ~TextCodec();
    // The codec of a file's texts, as the core decided its encoding.
    static Encoding For(const FileEncoding& file) {
        return file.TextIsUtf8() ? Encoding::Utf8 : Encoding::Cp1250;
    }
    Encoding encoding() const { return encoding_; }

    QString Decode(std::string_view bytes) const;
    // Empty when the text holds a character the encoding cannot store: such text is refused,
    // never stored with a substitute.
    std::optional<std::string> Encode(const QString& text) const;
    bool CanEncode(const QString& text) const { return Encode(text).has_value(); }

private:
    Encoding encoding_;
    // Opened on first use and kept: opening a converter by its name (through ICU for code page
    // 1250) costs more than converting a cell's text. Used from the user interface's thread.
    mutable std::unique_ptr<QStringDecoder> decoder_;
    mutable std::unique_ptr<QStringEncoder> encoder_;
};

}  // namespace lomtrak::ui
