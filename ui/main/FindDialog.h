#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lomtrak::ui {

class TextCodec;

// FindDialog1: the modeless find dialog of the main window. It only collects the find text
// and the match-case option; each press of "Najít další" asks the window to search.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxTextLength = 255;

    // `codec` limits the find text to characters a name in the list can hold.
    FindDialog(const TextCodec& codec, QWidget* parent);

    QString findText() const;
    bool matchCase() const;

signals:
    void find();

private:
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
    QPushButton* close_;
};

}  // namespace lomtrak::ui
