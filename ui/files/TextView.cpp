#include "ui/files/TextView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace lomtrak::ui {

namespace {

// Finding the fixed font loads and measures font files; most starts never show the text
// view, so the view gets its font when it is first shown.
class FixedFontOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* view = static_cast<QPlainTextEdit*>(watched);
            QFont font = TextView::MonospacedFont();
            font.setPixelSize(13);
            view->setFont(font);
            view->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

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
    view->installEventFilter(new FixedFontOnFirstShow(view));
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setWordWrapMode(QTextOption::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TextView::Load(QPlainTextEdit* view, const std::string& path) {
    TextFileContent file = ReadTextFileContent(path);
    const TextCodec codec(TextCodec::For(file.encoding));
    view->setPlainText(ViewTextOf(file.text, codec));
    view->document()->setModified(false);
    file.text.clear();
    codec_ = codec;
    file_ = std::move(file);
    path_ = path;
}

void TextView::Restore(QPlainTextEdit* view, const std::string& path, const RecordedText& text) {
    TextFileContent file;
    file.encoding = text.encoding;
    file.bom = text.bom;
    codec_ = TextCodec(TextCodec::For(file.encoding));
    file_ = std::move(file);
    path_ = path;
    view->setPlainText(QString::fromUtf8(text.text));
    view->document()->setModified(true);
}

RecordedText TextView::Recorded(const QPlainTextEdit* view) const {
    // The raw text keeps no-break spaces; its block breaks become plain line breaks.
    QString lines = view->document()->toRawText();
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return RecordedText{file_.encoding, file_.bom, lines.toUtf8().toStdString()};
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
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    std::optional<std::string> bytes = codec.Encode(lines);
    if (!bytes) return std::nullopt;
    // CR and LF are single bytes in both encodings, so the breaks can be mended after encoding.
    return ToCrLf(*bytes);
}

}  // namespace lomtrak::ui
