#pragma once

#include <QDialog>
#include <QLabel>

class QFrame;
class QPushButton;

namespace lomtrak::ui {

// A label that reads as a web link (blue, hand cursor) and reports a left click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// "O programu...": the program's name, version and date, with links to the maker's site and to
// support by e-mail. Made the first time its command shows it (ProgramWindows), and shown modally;
// it is centred on the screen the first time and later reappears where the user left it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void CopyrightClick();
    void Label3Click();

private:
    // Controls, named as in the box's layout; objectName carries the same name.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    LinkLabel* Copyright = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    LinkLabel* Label3 = nullptr;
    QPushButton* OKButton = nullptr;

    void createTitle();
    void createTexts();

    bool placed_ = false;
};

}  // namespace lomtrak::ui
