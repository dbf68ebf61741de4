#include "ui/ImageList.h"

#include <QFile>
#include <QIconEngine>

namespace lomtrak::ui {

namespace {

// Reads its picture when it is first drawn or asked about. QIcon(file) reads the file as it is
// made, and most of the pictures belong to menus, which a start does not open.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        read().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Sizes here are in device pixels, as the icon engine underneath takes them.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return read().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return read().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("lomtrak-picture"); }
    QIconEngine* clone() const override { return new PictureEngine(*this); }

private:
    const QIcon& read() {
        // QIcon adds the "@2x" form by itself for high-density screens.
        if (picture_.isNull()) picture_ = QIcon(path_);
        return picture_;
    }

    QString path_;
    QIcon picture_;
};

}  // namespace

QIcon ImageList::Picture(int index) {
    if (index < 0 || index >= kCount) return {};
    const QString path = QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QLatin1Char('0'));
    if (!QFile::exists(path)) return {};
    return QIcon(new PictureEngine(path));
}

}  // namespace lomtrak::ui
