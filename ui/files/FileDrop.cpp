/*
 * Accepts drags that carry exactly one local file and passes the dropped path to a callback from
 * the event loop.
 */
#include "ui/files/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace lomtrak::ui {

QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    return urls.first().toLocalFile();
}

FileDropFilter::FileDropFilter(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFile(drag->mimeData()).isEmpty()) break;
            // Forcing a copy keeps a source that offers a move from removing its file after the
            // drop.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Taken as a string now, since the event and its data may be gone when the timer calls
            // open_.
            const QString file = DroppedFile(drop->mimeData());
            if (file.isEmpty()) break;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The questions that opening may ask must not run inside the drag's own handling.
            QTimer::singleShot(0, this, [this, file] { open_(file); });
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lomtrak::ui
