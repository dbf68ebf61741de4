// The pictures a start paints come from PNG files rendered at build time: each must be there
// and show something, in the sizes it is drawn at.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>
#include <algorithm>

#include "ui/program/ImageList.h"
#include "ui/program/PicturePixels.h"

namespace {

// Whether some pixel of the picture is not fully transparent.
bool ShowsSomething(const QPixmap& pixmap) {
    // ARGB32 holds the alpha of each pixel as it is, whatever format the pixmap had. A null pixmap
    // gives a null image of height 0, so the loops do not run and the answer is false.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void imageListPicturesShowSomething() {
        // The valid indexes are 0 to 17. The checks after the loop take the neighbours on both
        // sides, 18 and -1, which must give a null icon.
        for (int index = 0; index < 18; ++index) {
            const QIcon icon = lomtrak::ui::ImageList::Picture(index);
            // The message is the index, since the line alone would not tell which round of the
            // loop failed.
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(index)));
            const QPixmap pixmap = icon.pixmap(QSize(16, 16));
            QCOMPARE(pixmap.size(), QSize(16, 16));
            QVERIFY2(ShowsSomething(pixmap), qPrintable(QString::number(index)));
            // The form for high-density screens is there too, twice as large.
            const QImage twice(QStringLiteral(":/icons/%1@2x.png").arg(index, 2, 10, QChar(u'0')));
            QCOMPARE(twice.size(), QSize(32, 32));
        }
        QVERIFY(lomtrak::ui::ImageList::Picture(18).isNull());
        QVERIFY(lomtrak::ui::ImageList::Picture(-1).isNull());
    }

    // A picture is read only when first drawn; it must then look as the file's own icon does.
    void picturesLookAsTheirFilesIcons_data() {
        // The mode travels as an int and is cast back to QIcon::Mode in the test. Each row must
        // give its values in the order of these columns.
        QTest::addColumn<int>("mode");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::newRow("normal") << int(QIcon::Normal) << 1.0 << QSize(16, 16);
        QTest::newRow("disabled") << int(QIcon::Disabled) << 1.0 << QSize(16, 16);
        QTest::newRow("selected") << int(QIcon::Selected) << 1.0 << QSize(16, 16);
        QTest::newRow("high density") << int(QIcon::Normal) << 2.0 << QSize(16, 16);
        QTest::newRow("high density, disabled") << int(QIcon::Disabled) << 2.0 << QSize(16, 16);
        QTest::newRow("smaller") << int(QIcon::Normal) << 1.0 << QSize(12, 12);
        QTest::newRow("larger, not wider than tall") << int(QIcon::Normal) << 1.0 << QSize(40, 24);
    }

    void picturesLookAsTheirFilesIcons() {
        QFETCH(int, mode);
        QFETCH(qreal, ratio);
        QFETCH(QSize, size);
        const auto iconMode = QIcon::Mode(mode);
        // The first index, one from the middle and the last one.
        for (const int index : {0, 11, 17}) {
            // QIcon also picks up the "@2x" file beside this one, so the expected icon has both
            // densities.
            const QIcon file(QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QChar(u'0')));
            const QIcon picture = lomtrak::ui::ImageList::Picture(index);
            const QPixmap expected = file.pixmap(size, ratio, iconMode);
            const QPixmap actual = picture.pixmap(size, ratio, iconMode);
            QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
            QCOMPARE(actual.toImage(), expected.toImage());
            QCOMPARE(picture.actualSize(size, iconMode), file.actualSize(size, iconMode));
            QCOMPARE(picture.availableSizes(iconMode), file.availableSizes(iconMode));

            const auto painted = [&](const QIcon& icon) {
                // The image is measured in device pixels: 16 by 16 at ratio 2.0 makes 32 by 32.
                // With the ratio set, the painter still counts in logical units, so a rectangle of
                // `size` covers it all.
                QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                // A new image has undefined contents. The same opaque ground under both icons
                // makes their translucent pixels comparable.
                image.fill(Qt::white);
                QPainter painter(&image);
                icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, iconMode);
                return image;
            };
            // Painting is compared besides pixmap(), because an icon engine may serve the two by
            // different code.
            QCOMPARE(painted(picture), painted(file));
        }
    }

    // Each picture's pixels, stored at build time, are what its PNG file reads as.
    void pixelsAreTheirFilesPictures() {
        for (int index = 0; index < 18; ++index) {
            for (const char* form : {"", "@2x"}) {
                const QString name =
                    QStringLiteral(":/icons/%1%2").arg(index, 2, 10, QChar(u'0')).arg(form);
                QFile pixels(name + QStringLiteral(".pixels"));
                QVERIFY2(pixels.open(QIODevice::ReadOnly), qPrintable(pixels.fileName()));
                const QImage image = lomtrak::ui::PictureFromPixels(pixels.readAll());
                const QImage file(name + QStringLiteral(".png"));
                QCOMPARE(image.format(), file.format());
                QCOMPARE(image, file);
                QCOMPARE(image.devicePixelRatio(), file.devicePixelRatio());
            }
        }
    }

    // Bytes that are not a whole pixels file give no picture (the PNG file is read instead).
    void pixelsReadBackOnlyWhenWhole() {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(10, 200, 30, 128));
        image.setPixel(2, 1, qRgba(1, 2, 3, 4));
        image.setDevicePixelRatio(2);
        const QByteArray bytes = lomtrak::ui::PicturePixels(image);
        const QImage back = lomtrak::ui::PictureFromPixels(bytes);
        QCOMPARE(back, image);
        QCOMPARE(back.devicePixelRatio(), 2.0);

        QByteArray otherMark = bytes;
        otherMark[0] = char(otherMark[0] ^ 1);
        QByteArray noWidth = bytes;
        std::fill(noWidth.begin() + 4, noWidth.begin() + 8, char(0));
        QByteArray unknownFormat = bytes;
        std::fill(unknownFormat.begin() + 12, unknownFormat.begin() + 16, char(0x7f));
        const struct {
            const char* what;
            QByteArray bytes;
        } broken[] = {{"empty", {}},
                      {"header only", bytes.first(20)},
                      {"a byte short", bytes.chopped(1)},
                      {"a byte more", bytes + 'x'},
                      {"another mark", otherMark},
                      {"no width", noWidth},
                      {"unknown format", unknownFormat}};
        for (const auto& [what, data] : broken)
            QVERIFY2(lomtrak::ui::PictureFromPixels(data).isNull(), what);
    }

    // The window icon is read only when asked for; it tells its sizes before that.
    void programIconIsItsFilesIcon() {
        QIcon files;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            files.addFile(QStringLiteral(":/lomtrak-%1.png").arg(size));
        // Takes the list by value to sort its own copy, so the order in which an icon tells its
        // sizes does not matter. The pictures are square, so the width is enough as a key.
        const auto sorted = [](QList<QSize> sizes) {
            std::sort(sizes.begin(), sizes.end(),
                      [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
            return sizes;
        };
        const QIcon program = lomtrak::ui::ImageList::ProgramIcon();
        // Compared before any pixmap is asked for, and once more after the loop, so that reading
        // the pictures must not change the sizes told.
        QCOMPARE(sorted(program.availableSizes()), sorted(files.availableSizes()));
        QVERIFY(program.availableSizes(QIcon::Disabled).isEmpty());
        // 16, 48 and 256 have files of their own, 20 falls between 16 and 24, and 300 is beyond
        // the largest.
        for (const int size : {16, 20, 48, 256, 300}) {
            QCOMPARE(program.pixmap(QSize(size, size)).toImage(),
                     files.pixmap(QSize(size, size)).toImage());
        }
        QCOMPARE(sorted(program.availableSizes()), sorted(files.availableSizes()));
    }

    void programIconComesInEverySizeOfTheWindowIcon() {
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            // Each file is opened as an image, not through QIcon, which would fill in for a
            // missing size from another one.
            const QImage image(QStringLiteral(":/lomtrak-%1.png").arg(size));
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY2(ShowsSomething(QPixmap::fromImage(image)), qPrintable(QString::number(size)));
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
