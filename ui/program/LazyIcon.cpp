#include "ui/program/LazyIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "ui/program/PicturePixels.h"

namespace lomtrak::ui {

namespace {

// Adds a PNG file's pictures as QIcon::addFile does. The pixels stored beside a picture of the
// program's are taken as they are; otherwise the reader is told the format: a reader left to
// find the format itself loads every image format plug-in first to ask it, which costs a start
// more than all its pictures.
void AddPngPictures(QIcon& icon, const QString& file) {
    const QFileInfo info(file);
    QFile pixels(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".pixels"));
    if (pixels.open(QIODevice::ReadOnly)) {
        if (const QImage image = PictureFromPixels(pixels.readAll()); !image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
            return;
        }
    }
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    for (QImage image; reader.read(&image);) icon.addPixmap(QPixmap::fromImage(image));
}

// The "@Nx" form of `file` that QIcon::addFile adds for the application's pixel ratio, if any.
QString HighDensityForm(const QString& file) {
    if (!qEnvironmentVariableIsEmpty("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING")) return {};
    const QFileInfo info(file);
    const QString base = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int ratio = std::min(int(std::ceil(qApp->devicePixelRatio())), 9); ratio > 1; --ratio) {
        const QString form = base + QStringLiteral("@%1x").arg(ratio) + suffix;
        if (QFile::exists(form)) return form;
    }
    return {};
}

void AddFile(QIcon& icon, const QString& file) {
    if (QFileInfo(file).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
        icon.addFile(file);
        return;
    }
    AddPngPictures(icon, file);
    if (const QString form = HighDensityForm(file); !form.isEmpty()) AddPngPictures(icon, form);
}

class LazyIconEngine final : public QIconEngine {
public:
    LazyIconEngine(QStringList files, QList<QSize> sizes)
        : files_(std::move(files)), sizes_(std::move(sizes)) {}
    explicit LazyIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        read().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Sizes here are in device pixels, as the icon engine underneath takes them.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return read().pixmap(size, 1.0, mode, state);
    }
    // A pixmap for a screen of more than one device pixel to a pixel: the icon underneath
    // chooses among its pictures by that ratio, and prefers its "@2x" ones there.
    void virtual_hook(int id, void* data) override {
        if (id != QIconEngine::ScaledPixmapHook) {
            QIconEngine::virtual_hook(id, data);
            return;
        }
        auto& wanted = *static_cast<QIconEngine::ScaledPixmapArgument*>(data);
        wanted.pixmap = wanted.scale > 1.0 ? read().pixmap(wanted.size / wanted.scale, wanted.scale,
                                                           wanted.mode, wanted.state)
                                           : pixmap(wanted.size, wanted.mode, wanted.state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    // The files are added in the normal mode and the off state, as QIcon::addFile adds them.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.isEmpty() || read_) return read().availableSizes(mode, state);
        return mode == QIcon::Normal && state == QIcon::Off ? sizes_ : QList<QSize>();
    }
    bool isNull() override { return make_ ? read_ && picture_.isNull() : files_.isEmpty(); }
    QString key() const override { return QStringLiteral("lomtrak-lazy"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    const QIcon& read() {
        if (!read_) {
            read_ = true;
            if (make_) picture_ = make_();
            for (const QString& file : files_) AddFile(picture_, file);
        }
        return picture_;
    }

    QStringList files_;
    QList<QSize> sizes_;
    std::function<QIcon()> make_;
    bool read_ = false;
    QIcon picture_;
};

}  // namespace

QIcon LazyIcon(const QStringList& files, const QList<QSize>& sizes) {
    return QIcon(new LazyIconEngine(files, sizes));
}

QIcon LazyIcon(std::function<QIcon()> make) { return QIcon(new LazyIconEngine(std::move(make))); }

}  // namespace lomtrak::ui
