#include "ui/TextView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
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

bool TextView::IsMonospaced(const QFont& font) {
    // A narrow letter, a wide letter, a digit and a Czech letter; a proportional face, or a
    // fixed face that lacks the Czech letter and borrows it from another font, fails.
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const QChar c : {QChar(u'W'), QChar(u'0'), QChar(u'\u017D')}) {
        if (metrics.horizontalAdvance(c) != advance) return false;
    }
    return advance > 0;
}

QFont TextView::MonospacedFont() {
    // Qt's fixedPitch() flag is not trusted: fontconfig can resolve the system fixed font to a
    // face that Qt reports as proportional although every glyph has the same advance, and the
    // reverse can happen too. The advances decide.
    QList<QFont> candidates;
    for (const QString& family :
         {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")}) {
        QFont font(family);
        font.setStyleHint(QFont::TypeWriter);
        candidates.append(font);
    }
    candidates.append(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (QFont font : candidates) {
        font.setPixelSize(13);
        if (IsMonospaced(font)) return font;
    }
    return candidates.back();
}

void TextView::SetUp(QPlainTextEdit* view) {
    QFont font = MonospacedFont();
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
