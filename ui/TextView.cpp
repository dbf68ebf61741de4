#include "ui/TextView.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>

#include "core/text_file.h"

namespace lomtrak::ui {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A byte-order mark is taken at its word only when the rest is valid UTF-8; otherwise the file
// is shown as code page 1250, which gives every byte back unchanged.
bool IsUtf8WithBom(std::string_view bytes) {
    if (!bytes.starts_with(kUtf8Bom)) return false;
    bytes.remove_prefix(kUtf8Bom.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}
}  // namespace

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
    std::string bytes = ReadTextFile(path);
    const bool bom = IsUtf8WithBom(bytes);
    if (bom) bytes.erase(0, kUtf8Bom.size());
    const TextCodec codec(bom ? TextCodec::Encoding::Utf8 : TextCodec::Encoding::Cp1250);
    view->setPlainText(ViewTextOf(bytes, codec));
    view->document()->setModified(false);
    codec_ = codec;
    utf8Bom_ = bom;
}

std::optional<std::string> TextView::Bytes(const QPlainTextEdit* view) const {
    // toPlainText() would turn no-break spaces into plain ones; the raw text keeps them.
    std::optional<std::string> bytes = BytesOf(view->document()->toRawText(), codec_);
    if (bytes && utf8Bom_) bytes->insert(0, kUtf8Bom);
    return bytes;
}

QString TextView::ViewTextOf(std::string_view bytes, const TextCodec& codec) {
    QString text = codec.Decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> TextView::BytesOf(const QString& text, const TextCodec& codec) {
    QString lines = text;
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    std::optional<std::string> bytes = codec.Encode(lines);
    if (!bytes) return std::nullopt;
    // CR and LF are single bytes in both encodings, so the breaks can be mended after encoding.
    return ToCrLf(*bytes);
}

}  // namespace lomtrak::ui
