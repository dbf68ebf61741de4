#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "ui/program/Dialogs.h"

namespace lomtrak::ui::test {

// Answers message boxes and file dialogs from queues filled by the test, and records every
// message shown, so no test ever waits on a real dialog.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        Kind kind;
        QString text;
        Buttons buttons;
    };

    QString ChooseFile(QFileDialog* /*dialog*/) override {
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    int Run(QDialog* dialog) override {
        ran.append(dialog->metaObject()->className());
        return QDialog::Rejected;
    }

    QList<Shown> shown;
    QList<Answer> answers;
    QList<QString> files;
    QList<QString> ran;  // class names of the other dialogs run, in order

private:
    Answer ShowMessage(QWidget* /*parent*/, Kind kind, const QString& text,
                       Buttons buttons) override {
        shown.append({kind, text, buttons});
        if (!answers.isEmpty()) return answers.takeFirst();
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
};

}  // namespace lomtrak::ui::test
