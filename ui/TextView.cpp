/*
 * Loads a text file into a plain-text view and turns the view's content back into file bytes. Load
 * remembers the codec, path and file details that Bytes needs later, so Bytes belongs after a
 * Load.
 */
#include "ui/TextView.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace lomtrak::ui {

void TextView::SetUp(QPlainTextEdit* view) {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Courier New"))
                     ? QFont(QStringLiteral("Courier New"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    view->setFont(font);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setWordWrapMode(QTextOption::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TextView::Load(QPlainTextEdit* view, const std::string& path) {
    // Reading comes before any change, so an exception here leaves the view and the remembered
    // file as they were.
    TextFileContent file = ReadTextFileContent(path);
    const TextCodec codec(TextCodec::For(file.encoding));
    view->setPlainText(ViewTextOf(file.text, codec));
    view->document()->setModified(false);
    // From here on the view holds the text; Bytes hands FileBytesOf the edited text beside these
    // remaining details.
    file.text.clear();
    codec_ = codec;
    file_ = std::move(file);
    path_ = path;
}

std::optional<std::string> TextView::Bytes(const QPlainTextEdit* view) const {
    // toPlainText() would turn no-break spaces into plain ones; the raw text keeps them.
    const std::optional<std::string> text = BytesOf(view->document()->toRawText(), codec_);
    if (!text) return std::nullopt;
    return FileBytesOf(*text, file_, path_);
}

QString TextView::ViewTextOf(std::string_view bytes, const TextCodec& codec) {
    QString text = codec.Decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> TextView::BytesOf(const QString& text, const TextCodec& codec) {
    QString lines = text;
    // The raw text ends a paragraph with U+2029 and a soft break is U+2028. Code page 1250 has
    // neither, so Encode would refuse a text of two lines without these replacements.
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    std::optional<std::string> bytes = codec.Encode(lines);
    if (!bytes) return std::nullopt;
    // CR and LF are single bytes in both encodings, so the breaks can be mended after encoding.
    return ToCrLf(*bytes);
}

}  // namespace lomtrak::ui
