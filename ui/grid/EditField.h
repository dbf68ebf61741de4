#pragma once

#include <QLineEdit>
#include <QValidator>

namespace lomtrak::ui {

class TextCodec;

// Keeps a text field within what the data file can store: a character the codec cannot
// encode makes the edit invalid (QLineEdit then undoes it), and line breaks become spaces
// because an INI value cannot hold one.
class CodecValidator : public QValidator {
    Q_OBJECT

public:
    // `codec` must outlive the validator; it is read at every check, so it may change.
    CodecValidator(const TextCodec& codec, QObject* parent);
    State validate(QString& input, int& pos) const override;

    static QString withoutLineBreaks(const QString& text);

private:
    const TextCodec& codec_;
};

// A field of the edit bar. Unlike a plain QLineEdit it keeps its selected text when the focus
// leaves it, because the clipboard commands act on it from anywhere in the window.
class EditField : public QLineEdit {
    Q_OBJECT

public:
    EditField(const TextCodec& codec, QWidget* parent = nullptr);

    // Deletes the selected text only (no character when nothing is selected).
    void deleteSelection();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace lomtrak::ui
