#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_encoding.h"

namespace lomtrak::ui {

// Converts between the core's stored bytes and Qt text. Data files are Windows files in code
// page 1250, converted by the core's own table (core/cp1250.h) so that every byte, the five
// the code page leaves unassigned included, comes back as it was; the texts of a Unicode file
// (UTF-8 or UTF-16LE behind a byte-order mark) are UTF-8 inside the program.
class TextCodec {
public:
    explicit TextCodec(TextEncoding encoding = TextEncoding::kCp1250) : encoding_(encoding) {}
    // The codec of a file's texts, as the core decided its encoding.
    static TextEncoding For(const FileEncoding& file) { return file.Text(); }
    TextEncoding encoding() const { return encoding_; }

    QString Decode(std::string_view bytes) const;
    // Empty when the text holds a character the encoding cannot store: such text is refused,
    // never stored with a substitute.
    std::optional<std::string> Encode(const QString& text) const;
    bool CanEncode(const QString& text) const { return Encode(text).has_value(); }

private:
    TextEncoding encoding_;
};

}  // namespace lomtrak::ui
