#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/recovery_record.h"
#include "core/text_file.h"
#include "ui/program/TextCodec.h"

class QPlainTextEdit;

namespace lomtrak::ui {

// The text view's side of the data file: the file's bytes become the view's text and go back
// as bytes in the same encoding (the core's decision, file_encoding.h), with every line break
// CR LF. Only the line breaks may differ after a load and a save; a character the encoding
// cannot hold is refused, never replaced.
class TextView {
public:
    // The view's fixed look: MonospacedFont() 13 pixels high from the view's first showing on;
    // no wrapping; both scroll bars always shown.
    static void SetUp(QPlainTextEdit* view);

    // The first of "Courier New", "Liberation Mono" (its metric stand-in) and the system's
    // fixed font that is monospaced by measurement; the system's fixed font when none is.
    static QFont MonospacedFont();
    // Whether a narrow letter, a wide letter, a digit and a Czech letter advance alike.
    static bool IsMonospaced(const QFont& font);

    // Puts the text of the file at `path` into the view and marks it unmodified. Throws
    // FileError("Cannot open file <path>"); the view and this object keep what they held then.
    void Load(QPlainTextEdit* view, const std::string& path);

    // Puts recovered unsaved text into the view, as if read from the file at `path` in the
    // encoding it had then, and marks it modified.
    void Restore(QPlainTextEdit* view, const std::string& path, const RecordedText& text);

    // The view's text as the file's bytes, byte-order mark included, or nothing when it holds
    // a character the file's encoding cannot store. Throws EncodingError naming the loaded file
    // when its encoding cannot be written back.
    std::optional<std::string> Bytes(const QPlainTextEdit* view) const;

    // The view's text as a recovery record keeps it, with the file's encoding and mark.
    RecordedText Recorded(const QPlainTextEdit* view) const;

    // The conversions themselves. `bytes` is text with CR LF breaks.
    static QString ViewTextOf(std::string_view bytes, const TextCodec& codec);
    // Plain text with '\n', U+2029 or U+2028 between lines, as a document holds it.
    static std::optional<std::string> BytesOf(const QString& text, const TextCodec& codec);

private:
    // How the loaded file was read: code page 1250, or UTF-8 for a Unicode file (UTF-8 or
    // UTF-16LE behind a byte-order mark); it is written back the same way.
    TextCodec codec_;
    TextFileContent file_;  // its text is not kept: the view holds that
    std::string path_;
};

}  // namespace lomtrak::ui
