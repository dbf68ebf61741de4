// A grid cell is painted by the grid's own plain-text path; it must look exactly as the style
// paints the same item: text, its place and colour, elision, selection and the marks' tint.
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

#include "ui/grid/CellPainting.h"

namespace {

// Serves as both the option's rectangle and the image's size, so the painted cell fills the whole
// image.
constexpr QSize kCell(120, 18);

struct CellCase {
    QString text;
    QStyle::State state;
    QBrush background;
};

// A table view that hands out the option it paints its items with.
class TableView : public QTableView {
public:
    // initViewItemOption() is protected in the view, so a subclass is needed to reach the font,
    // palette and widget it fills in.
    QStyleOptionViewItem itemOption() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
};

// Starts from the view's own option and replaces just what a case varies. State and features are
// assigned, not added to, so flags set by the view don't leak into a case.
QStyleOptionViewItem OptionFor(const TableView& view, const CellCase& cell) {
    QStyleOptionViewItem option = view.itemOption();
    option.rect = QRect(QPoint(0, 0), kCell);
    option.state = cell.state;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = cell.text;
    option.backgroundBrush = cell.background;
    return option;
}

QImage Painted(const std::function<void(QPainter*)>& paint) {
    QImage image(kCell, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Both painters need the same white ground or the
    // comparison would depend on leftover memory.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(&painter);
    return image;
}

// The cell as the style's own item painting draws it.
QImage StylePainted(const TableView& view, const QStyleOptionViewItem& option) {
    return Painted([&](QPainter* painter) {
        view.style()->drawControl(QStyle::CE_ItemViewItem, &option, painter, &view);
    });
}

// No view is passed here, so the option has to carry what the cell's look depends on.
QImage CellPainted(const QStyleOptionViewItem& option) {
    return Painted([&](QPainter* painter) { lomtrak::ui::PaintPlainCell(painter, option); });
}

}  // namespace

class CellPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void looksAsTheStylePaintsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QBrush>("background");
        // The column is an int and is cast back to QStyle::State in the test. Enabled plus active
        // stands for a cell in the focused window; the later rows add or drop flags from it.
        const int enabled = int(QStyle::State_Enabled | QStyle::State_Active);
        const QBrush none;
        const QBrush tint(QColor(255, 200, 200));
        QTest::newRow("plain") << QStringLiteral("Kamera Žďár 12") << enabled << none;
        QTest::newRow("empty") << QString() << enabled << none;
        QTest::newRow("elided") << QStringLiteral(
                                       "http://127.0.0.1/a/very/long/path/to/picture.jpg")
                                << enabled << none;
        QTest::newRow("selected") << QStringLiteral("Vybraná")
                                  << int(enabled | QStyle::State_Selected) << none;
        QTest::newRow("selected with focus")
            << QStringLiteral("Fokus")
            << int(enabled | QStyle::State_Selected | QStyle::State_HasFocus) << none;
        QTest::newRow("tinted") << QStringLiteral("Chyba") << enabled << tint;
        // Without State_Active the style takes its colours from the palette's inactive group.
        QTest::newRow("inactive selection")
            << QStringLiteral("Jiné okno") << int(QStyle::State_Enabled | QStyle::State_Selected)
            << none;
        // State 0 lacks State_Enabled, so the disabled colours apply.
        QTest::newRow("disabled") << QStringLiteral("Zakázaná") << 0 << none;
        // Pairs such as AV and To are drawn closer together, so placing glyphs one by one by their
        // own widths would show up here.
        QTest::newRow("kerning") << QStringLiteral("AVATAR To Wä") << enabled << none;
        QTest::newRow("right to left") << QStringLiteral("שלום 12 abc") << enabled << none;
        QTest::newRow("tab") << QStringLiteral("a\tb") << enabled << none;
    }

    void looksAsTheStylePaintsIt() {
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QBrush, background);
        TableView view;
        // One option goes to both painters, so a difference in the images can come from the
        // painting alone.
        const QStyleOptionViewItem option =
            OptionFor(view, {text, QStyle::State(state), background});
        QCOMPARE(CellPainted(option), StylePainted(view, option));
    }

    // Every length around the cell's width, trailing spaces included: the text is elided
    // exactly when the style elides it.
    void elidesWhereTheStyleElides() {
        TableView view;
        const QString text = QStringLiteral("Žluťoučký kůň  úpěl ďábelské ódy    o půlnoci");
        // Each prefix is tried with 0, 2 and 7 spaces behind it: length 3 gives "Žlu", then "Žlu"
        // with two spaces, then with seven.
        for (qsizetype length = 1; length <= text.size(); ++length) {
            for (const int spaces : {0, 2, 7}) {
                const QStyleOptionViewItem option =
                    OptionFor(view, {text.left(length) + QString(spaces, u' '),
                                     QStyle::State_Enabled | QStyle::State_Active, QBrush()});
                // The failing text is printed in quotes, which makes its trailing spaces visible.
                QVERIFY2(CellPainted(option) == StylePainted(view, option),
                         qPrintable(QLatin1Char('"') + option.text + QLatin1Char('"')));
            }
        }
    }
};

QTEST_MAIN(CellPaintingTest)
#include "cell_painting_test.moc"
