#pragma once

#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

namespace lomtrak::ui {

// Every modal question, message and system dialog of the program goes through this seam, so
// tests can answer in advance instead of blocking on a real dialog. The about box is a window of
// the program's own, shown modally by its command; its tests press its own buttons.
class Dialogs {
public:
    enum class Kind {
        Warning,       // titled "Warning", warning icon
        Information,   // titled "Information", information icon
        Confirmation,  // titled "Confirm", question icon
        Plain,         // titled with the application title "Lomtrak", no icon
        Error,         // a failed command: the error's text, titled "Lomtrak", critical icon
    };
    // YesNoDefaultNo: a question whose Yes throws something away; Enter answers No.
    enum class Buttons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;

    // Shows a message box and returns the button pressed.
    Answer Message(QWidget* parent, Kind kind, const QString& text, Buttons buttons = Buttons::Ok) {
        return ShowMessage(parent, kind, text, buttons);
    }
    // Runs a configured file dialog; returns the chosen file, or an empty text on cancel.
    virtual QString ChooseFile(QFileDialog* dialog) = 0;
    // Runs another configured dialog (the print dialog); returns its QDialog::DialogCode.
    virtual int Run(QDialog* dialog) = 0;

private:
    // What Message does; the buttons are always given here, so that a default argument never
    // depends on the type a call is made through.
    virtual Answer ShowMessage(QWidget* parent, Kind kind, const QString& text,
                               Buttons buttons) = 0;
};

// The real dialogs: QMessageBox with the program's titles and button texts, QFileDialog::exec.
class QtDialogs final : public Dialogs {
public:
    QString ChooseFile(QFileDialog* dialog) override;
    int Run(QDialog* dialog) override;

private:
    Answer ShowMessage(QWidget* parent, Kind kind, const QString& text, Buttons buttons) override;
};

}  // namespace lomtrak::ui
