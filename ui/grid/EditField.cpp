/*
 * Turns line breaks into spaces and checks the result against the codec at each validation, and
 * puts back a selection that the loss of focus cleared.
 */
#include "ui/grid/EditField.h"

#include <algorithm>

#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

CodecValidator::CodecValidator(const TextCodec& codec, QObject* parent)
    : QValidator(parent), codec_(codec) {}

QString CodecValidator::withoutLineBreaks(const QString& text) {
    QString result = text;
    // Pairs go first, so that CR LF gives one space and not two.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& ch : result) {
        if (ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator) {
            ch = u' ';
        }
    }
    return result;
}

QValidator::State CodecValidator::validate(QString& input, int& pos) const {
    const QString cleaned = withoutLineBreaks(input);
    // Only CR LF pairs shorten the text; a cursor at 4 in a text cut to 3 moves to 3.
    if (cleaned.size() != input.size()) pos = std::min<int>(pos, cleaned.size());
    input = cleaned;
    return codec_.CanEncode(input) ? Acceptable : Invalid;
}

EditField::EditField(const TextCodec& codec, QWidget* parent) : QLineEdit(parent) {
    setValidator(new CodecValidator(codec, this));
}

void EditField::deleteSelection() {
    if (hasSelectedText()) del();
}

void EditField::focusOutEvent(QFocusEvent* event) {
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && length > 0 && !hasSelectedText()) {
        if (cursorAtStart) {
            // A negative length leaves the cursor at the start: 5 and -3 select 2 to 5 with the
            // cursor at 2.
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
}

}  // namespace lomtrak::ui
