// Renders the program's SVG pictures into PNG files at build time: painting a ready PNG costs
// a start far less than loading the SVG engine and parsing every picture.
//
// render_icons <output folder> <size>[,<size>...] <picture.svg>...
// writes <name>.png at the first size and <name>@2x.png at twice it when only one size is
// given (the form QIcon picks up for high-density screens), each with its pixels as the PNG
// reader hands them over in <name>.pixels and <name>@2x.pixels (ui/program/PicturePixels.h),
// or <name>-<size>.png for each of several sizes.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>

#include "ui/program/PicturePixels.h"

namespace {

bool Render(QSvgRenderer& svg, int size, const QString& path) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(path));
    return false;
}

// The pixels of the PNG file at `path`, read back as the program would read it.
bool WritePixels(const QString& path) {
    const QImage image(path, "PNG");
    QFile pixels(QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() +
                 QStringLiteral(".pixels"));
    const QByteArray bytes = lomtrak::ui::PicturePixels(image);
    if (!image.isNull() && pixels.open(QIODevice::WriteOnly) && pixels.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(pixels.fileName()));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_icons <folder> <size>[,<size>...] <picture.svg>...\n");
        return 2;
    }
    const QString folder = args[1];
    QList<int> sizes;
    for (const QString& size : args[2].split(u','))
        if (const int n = size.toInt(); n > 0) sizes.append(n);
    if (sizes.isEmpty()) return 2;
    for (const QString& source : args.mid(3)) {
        QSvgRenderer svg(source);
        if (!svg.isValid()) {
            std::fprintf(stderr, "render_icons: cannot read %s\n", qPrintable(source));
            return 1;
        }
        const QString base = folder + u'/' + QFileInfo(source).completeBaseName();
        bool written = true;
        if (sizes.size() == 1) {
            written = Render(svg, sizes[0], base + QStringLiteral(".png")) &&
                      Render(svg, 2 * sizes[0], base + QStringLiteral("@2x.png")) &&
                      WritePixels(base + QStringLiteral(".png")) &&
                      WritePixels(base + QStringLiteral("@2x.png"));
        } else {
            for (const int size : sizes)
                written =
                    written &&
                    Render(svg, size, base + u'-' + QString::number(size) + QStringLiteral(".png"));
        }
        if (!written) return 1;
    }
    return 0;
}
