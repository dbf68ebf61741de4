// The program's style paints the tool bars and the grid's headings in pieces: they must look
// exactly as the style underneath paints them, and painting them must leave the GUI thread alone.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "ui/program/ImageList.h"
#include "ui/program/ProgramStyle.h"

namespace {

using lomtrak::ui::ProgramStyle;

std::unique_ptr<QStyle> Fusion() {
    return std::unique_ptr<QStyle>(QStyleFactory::create("fusion"));
}

std::unique_ptr<QStyle> ProgramOverFusion() {
    return std::make_unique<ProgramStyle>(QStyleFactory::create("fusion"));
}

// Threads of this process; the pool's threads stay for half a minute after their work.
int ThreadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// A main window with tool bars on three lines of the top and one on the left: each kind of
// line the style draws for a main window's tool bar.
struct Bands {
    QMainWindow window;
    QList<QToolBar*> bars;
    explicit Bands(QStyle* style) {
        for (int line = 0; line < 3; ++line) {
            if (line > 0) window.addToolBarBreak();
            bars << window.addToolBar(QStringLiteral("pruh %1").arg(line));
        }
        bars << new QToolBar(QStringLiteral("svislý"), &window);
        window.addToolBar(Qt::LeftToolBarArea, bars.last());
        for (QToolBar* bar : bars) {
            bar->addAction(QStringLiteral("Akce"));
            bar->setStyle(style);
        }
        window.resize(736, 480);
        window.layout()->activate();
    }
};

// A horizontal header whose sections are as wide as `widths`.
struct Headings {
    QStandardItemModel model;
    QHeaderView header{Qt::Horizontal};
    Headings(QStyle* style, const QList<int>& widths) : model(1, int(widths.size())) {
        for (int i = 0; i < widths.size(); ++i)
            model.setHeaderData(i, Qt::Horizontal, QStringLiteral("Sloupec %1").arg(i));
        header.setModel(&model);
        header.setStyle(style);
        int total = 0;
        for (int i = 0; i < widths.size(); ++i) {
            header.resizeSection(i, widths[i]);
            total += widths[i];
        }
        header.resize(total + 10, 24);
    }
};

// Whether an image format plug-in is loaded in this process.
bool ImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

}  // namespace

class ProgramStyleTest : public QObject {
    Q_OBJECT

private slots:
    // First, while no picture has been read: a menu bar and a tool bar with a picture are made
    // and painted without loading the image format plug-ins.
    void makesBandsWithoutImagePlugins() {
        if (ImagePluginLoaded()) QSKIP("an image format plug-in was loaded before the test");
        const auto window = [](bool paint) {
            QMainWindow window;
            window.menuBar()->addMenu(QStringLiteral("Program"));
            // A picture of the program's, drawn on the bar.
            window.addToolBar(QStringLiteral("pruh"))
                ->addAction(lomtrak::ui::ImageList::Picture(0), QStringLiteral("Akce"));
            window.resize(736, 480);
            if (paint) window.grab();
        };
        QApplication::setStyle(new ProgramStyle(QStyleFactory::create("fusion")));
        window(true);
        QVERIFY(!ImagePluginLoaded());

        // Under the style alone, making them loads the plug-ins: otherwise the check above proved
        // nothing. Not painted: the next test needs the pool's threads not started yet.
        QApplication::setStyle(QStyleFactory::create("fusion"));
        window(false);
        if (!ImagePluginLoaded()) QSKIP("this Qt makes tool bars without image plug-ins");
    }

    // The arrows of the extension buttons are read late, and are then the style's own.
    void extensionArrowsAreTheStyles_data() {
        QTest::addColumn<int>("arrow");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<int>("direction");
        for (const auto& [name, arrow] :
             {std::pair{"across", QStyle::SP_ToolBarHorizontalExtensionButton},
              std::pair{"down", QStyle::SP_ToolBarVerticalExtensionButton}}) {
            QTest::addRow("%s, no option", name) << int(arrow) << false << int(Qt::LeftToRight);
            QTest::addRow("%s, left to right", name) << int(arrow) << true << int(Qt::LeftToRight);
            QTest::addRow("%s, right to left", name) << int(arrow) << true << int(Qt::RightToLeft);
        }
    }

    void extensionArrowsAreTheStyles() {
        QFETCH(int, arrow);
        QFETCH(bool, withOption);
        QFETCH(int, direction);
        const auto fusion = Fusion();
        const auto program = ProgramOverFusion();
        QStyleOption option;
        option.direction = Qt::LayoutDirection(direction);
        const QStyleOption* given = withOption ? &option : nullptr;
        const auto kind = QStyle::StandardPixmap(arrow);
        const QIcon want = fusion->standardIcon(kind, given);
        const QIcon icon = program->standardIcon(kind, given);
        QVERIFY(!want.isNull());
        QVERIFY(!icon.isNull());
        for (const int size : {8, 16, 24}) {
            QCOMPARE(icon.pixmap(size).toImage(), want.pixmap(size).toImage());
            QCOMPARE(icon.pixmap(size, QIcon::Disabled).toImage(),
                     want.pixmap(size, QIcon::Disabled).toImage());
        }
        QCOMPARE(icon.availableSizes(), want.availableSizes());
    }

    // While no painting has started the pool's threads.
    void paintsWithoutThePoolsThreads() {
        const auto style = ProgramOverFusion();
        const int before = ThreadCount();
        Bands bands(style.get());
        Headings headings(style.get(), {363, 207, 96, 700});
        for (QToolBar* bar : bands.bars) bar->grab();
        headings.header.grab();
        QCOMPARE(ThreadCount(), before);

        // The same painting without the pieces does start them: otherwise this Qt paints long
        // lines in the GUI thread anyway, and the comparison above proved nothing.
        const auto fusion = Fusion();
        Bands plain(fusion.get());
        for (QToolBar* bar : plain.bars) bar->grab();
        if (ThreadCount() == before) QSKIP("this Qt paints long lines in the GUI thread");
    }

    void toolBarsLookAsTheirStylePaintsThem() {
        const auto fusion = Fusion();
        const auto program = ProgramOverFusion();
        Bands expected(fusion.get());
        Bands actual(program.get());
        for (int i = 0; i < expected.bars.size(); ++i) {
            const QImage want = expected.bars[i]->grab().toImage();
            QVERIFY2(want.width() > ProgramStyle::kPiece || want.height() > ProgramStyle::kPiece,
                     "a bar must be longer than one piece");
            QCOMPARE(actual.bars[i]->grab().toImage(), want);
        }
    }

    void headingsLookAsTheirStylePaintsThem_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("one piece and a pixel") << QList<int>{ProgramStyle::kPiece, 96, 40};
        QTest::newRow("three pieces and two pixels") << QList<int>{3 * ProgramStyle::kPiece + 2};
        QTest::newRow("wide, last wide") << QList<int>{24, 363, 207, 190};
        QTest::newRow("the only section") << QList<int>{500};
    }

    void headingsLookAsTheirStylePaintsThem() {
        QFETCH(QList<int>, widths);
        const auto fusion = Fusion();
        const auto program = ProgramOverFusion();
        Headings expected(fusion.get(), widths);
        Headings actual(program.get(), widths);
        const QImage want = expected.header.grab().toImage();
        QVERIFY(DistinctColours(want) > 4);
        QCOMPARE(actual.header.grab().toImage(), want);
    }
};

QTEST_MAIN(ProgramStyleTest)
#include "program_style_test.moc"
