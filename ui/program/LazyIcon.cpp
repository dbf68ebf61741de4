/*
 * Provides an icon engine that holds only file names and optional sizes until pixels are needed,
 * then builds an ordinary QIcon and forwards to it. Drawing and pixmap requests go through read(),
 * which fills that icon on first use.
 */
#include "ui/program/LazyIcon.h"

#include <QIconEngine>

namespace lomtrak::ui {

namespace {

class LazyIconEngine final : public QIconEngine {
public:
    LazyIconEngine(QStringList files, QList<QSize> sizes)
        : files_(std::move(files)), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        read().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Sizes here are in device pixels, as the icon engine underneath takes them.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return read().pixmap(size, 1.0, mode, state);
    }
    // Measures the pixmap that would be delivered, so this question loads the files.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    // The files are added in the normal mode and the off state, as QIcon::addFile adds them.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // Given sizes count only until the files are loaded; without them, asking loads the files.
        if (sizes_.isEmpty() || !picture_.isNull()) return read().availableSizes(mode, state);
        return mode == QIcon::Normal && state == QIcon::Off ? sizes_ : QList<QSize>();
    }
    // Judged by the list alone, without loading: files that turn out unreadable still make an icon
    // that is not null.
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("lomtrak-lazy"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    const QIcon& read() {
        // Null stands for "not loaded yet". If the icon is still null after the files were added,
        // the next call adds them again.
        if (picture_.isNull()) {
            for (const QString& file : files_) picture_.addFile(file);
        }
        return picture_;
    }

    QStringList files_;
    QList<QSize> sizes_;
    QIcon picture_;
};

}  // namespace

QIcon LazyIcon(const QStringList& files, const QList<QSize>& sizes) {
    return QIcon(new LazyIconEngine(files, sizes));
}

}  // namespace lomtrak::ui
