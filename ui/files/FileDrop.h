#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;

namespace lomtrak::ui {

// The local file a drag carries, or an empty text when it carries none, several, or a web
// address: only one file can be the list.
QString DroppedFile(const QMimeData* data);

// An event filter that takes drags of one local file (DroppedFile) from the widgets it is
// installed on and hands the dropped file to `open` once the drop has ended. Other drags, a
// text dragged within an edit field for one, pass on untouched.
class FileDropFilter : public QObject {
    Q_OBJECT
public:
    FileDropFilter(std::function<void(const QString&)> open, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> open_;
};

}  // namespace lomtrak::ui
