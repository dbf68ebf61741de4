#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QListWidgetItem;

namespace lomtrak::ui {

// KontrolaSeznamu: the window of "Zkontrolovat seznam", not modal. One line per problem; Enter
// or a double click on a line of a cell asks the main window to make that cell current.
class ListCheckWindow : public QDialog {
    Q_OBJECT

public:
    // A line of the list; a line about the file rather than a cell has row 0.
    struct Line {
        QString text;
        int col = 0;
        int row = 0;
    };

    explicit ListCheckWindow(QWidget* parent);

    // Shows `lines` in their order, or "Seznam je v pořádku." when there are none.
    void showLines(const QList<Line>& lines);

signals:
    // Table coordinates of the chosen line's cell.
    void cellChosen(int col, int row);

private:
    void choose(QListWidgetItem* item);

    QListWidget* list_;
};

}  // namespace lomtrak::ui
