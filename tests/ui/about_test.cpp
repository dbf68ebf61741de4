// The about box's texts and layout, its modal showing, and the addresses of every web link,
// recorded through the link seam instead of starting a browser or mail program.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "OpenWindow.h"
#include "ui/program/Links.h"
#include "ui/program/ProgramWindows.h"

using lomtrak::ui::LinkLabel;
using lomtrak::ui::LinkOpener;
using lomtrak::ui::ProgramWindows;
using lomtrak::ui::TAboutBox;
using lomtrak::ui::TMain;
using lomtrak::ui::TNahled;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::FakeDialogs;
namespace links = lomtrak::ui::links;

namespace {
// One call of the link opener: the widget it was given as parent and the address, kept so a test
// can compare both.
struct Opened {
    QWidget* parent;
    QString link;
};
}  // namespace

// Each test, and each row of a data-driven one, gets newly started windows from init() and loses
// them in cleanup(). The link opener is replaced once for the whole run, and everything it is
// asked to open lands in opened_.
class AboutTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Declared before windows_, so that it is destroyed after the windows that were handed its raw
    // pointer.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<ProgramWindows> windows_;
    // These three are borrowed from windows_ and valid only between start() and cleanup().
    TMain* main_ = nullptr;
    TAboutBox* about_ = nullptr;
    TNahled* nahled_ = nullptr;
    QList<Opened> opened_;
    // The opener that was set before this test's own, put back at the end of the run.
    LinkOpener previous_;

    void start() {
        dialogs_ = std::make_unique<FakeDialogs>();
        windows_ = lomtrak::ui::test::StartProgram(dialogs_.get());
        main_ = &windows_->main;
        // The box is made by this first request and is not shown yet, so a test can still see its
        // very first showing.
        about_ = &windows_->about();
        nahled_ = &windows_->preview();
    }

    // Shows the box modally through its menu command and answers it from inside the loop.
    void showAboutAndThen(std::function<void(TAboutBox*)> answer) {
        // Queued before the command is triggered, because trigger() does not return until the
        // modal box has closed. The timer fires inside the box's own event loop, and the code
        // after a call of this helper runs once the box has been answered.
        QTimer::singleShot(0, this, [this, answer] {
            QTRY_VERIFY(about_->isVisible());
            answer(about_);
            // Never leave a modal loop running when the check above failed.
            if (about_->isVisible()) about_->reject();
        });
        Control<QAction>(*main_, "Oprogramu1")->trigger();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The windows start without a start file and so look for Data/vkl.ini below the working
        // directory; an empty folder keeps a real list out of the tests.
        QVERIFY(QDir::setCurrent(dir_.path()));
        previous_ = lomtrak::ui::SetLinkOpener([this](QWidget* parent, const QString& link) {
            opened_.append({parent, link});
        });
    }
    // The recorder captures this object and must not stay installed after it.
    void cleanupTestCase() { lomtrak::ui::SetLinkOpener(previous_); }
    void init() {
        // Emptied for every row, so that a count of 1 means one link opened by that row alone.
        opened_.clear();
        start();
    }
    void cleanup() {
        // The windows go before the dialogs they answer through; the pointers borrowed from them
        // are cleared with them.
        windows_.reset();
        main_ = nullptr;
        about_ = nullptr;
        nahled_ = nullptr;
        dialogs_.reset();
    }

    void textsNothingCutOff_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("ProductName") << "ProductName"
                                     << "Lomtrak";
        QTest::newRow("Label2") << "Label2"
                                << "Lomtrak";
        QTest::newRow("Version") << "Version"
                                 << "Verze 1.0.0.0 ze dne 9. 1. 2005";
        QTest::newRow("Label1") << "Label1"
                                << "Editor datových INI souborů";
        QTest::newRow("Copyright") << "Copyright" << links::CopyrightText();
        QTest::newRow("Label3") << "Label3"
                                << "podpora@example.com";
    }
    void textsNothingCutOff() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        about_->show();
        auto* label = about_->findChild<QLabel*>(name);
        QVERIFY(label);
        // The label has to be the panel's direct child, as its geometry is compared below with the
        // panel's rectangle, and both must be in the panel's coordinates.
        QCOMPARE(label->parentWidget(), Control<QFrame>(*about_, "Panel1"));
        QCOMPARE(label->text(), text);
        QVERIFY(label->isVisible());
        // Inside the panel's frame, and the whole text inside the label.
        QVERIFY2(Control<QFrame>(*about_, "Panel1")->contentsRect().contains(label->geometry()),
                 qPrintable(name));
        // Measured with the font really in use, so this check and the height check below hold for
        // any face, before the font may end the row.
        QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(),
                 qPrintable(name));
        QVERIFY2(label->fontMetrics().height() <= label->contentsRect().height(), qPrintable(name));
        // The layout is measured for Arial's widths; another face may need more room.
        const QString family = QFontInfo(label->font()).family();
        if (!QStringList{"MS Sans Serif", "Arial", "Liberation Sans"}.contains(family)) {
            // Skips only the current row; the checks above have already run for it.
            QSKIP(
                qPrintable("Neither Arial nor its metric twin Liberation Sans "
                           "(fonts-liberation2) is installed; the labels got " +
                           family));
        }
        // Stricter than the checks above, since the size hint also counts the label's own margins.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(name));
        QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(name));
    }

    void boxFrame() {
        QCOMPARE(about_->windowTitle(), QStringLiteral("O programu..."));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        QCOMPARE(about_->minimumSize(), about_->maximumSize());
        about_->show();
        auto* panel = Control<QFrame>(*about_, "Panel1");
        auto* programIcon = Control<QLabel>(*about_, "ProgramIcon");
        auto* ok = Control<QPushButton>(*about_, "OKButton");
        auto* productName = Control<QLabel>(*about_, "ProductName");
        auto* label2 = Control<QLabel>(*about_, "Label2");
        // Nothing is cut off by the box's edge: the panel, the icon and OK lie inside.
        QVERIFY(about_->rect().contains(panel->geometry()));
        QVERIFY(panel->contentsRect().contains(programIcon->geometry()));
        QVERIFY(about_->rect().contains(ok->geometry()));
        QVERIFY(!ok->geometry().intersects(panel->geometry()));
        const QPixmap icon = programIcon->pixmap();
        QVERIFY(!icon.isNull());
        // In layout units rather than pixels: a 64-pixel icon with a device pixel ratio of 2 takes
        // 32 units of the label.
        const QSize iconSize = icon.deviceIndependentSize().toSize();
        QVERIFY(iconSize.width() <= programIcon->width());
        QVERIFY(iconSize.height() <= programIcon->height());
        // No text runs into the icon.
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (label == programIcon) continue;
            QVERIFY2(!label->geometry().intersects(programIcon->geometry()),
                     qPrintable(label->objectName()));
        }
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->fontMetrics().horizontalAdvance(QStringLiteral("OK")) <
                ok->contentsRect().width());
        // The default button is what lets Enter close the box.
        QVERIFY(ok->isDefault());
        // The dark title lies over the white one, which shows just right and below it.
        QCOMPARE(productName->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The lower label paints the background for both. If the upper one filled its own, it
        // would hide the white text beneath it.
        QVERIFY(productName->autoFillBackground());
        QVERIFY(!label2->autoFillBackground());
        QCOMPARE(label2->font(), productName->font());
        QVERIFY(productName->font().bold());
        QVERIFY(QFontInfo(productName->font()).pixelSize() >
                QFontInfo(Control<QLabel>(*about_, "Label1")->font()).pixelSize());
        // With the dark label at (10, 10) and the white one at (12, 12) this is (2, 2); both parts
        // must be positive for the white to show to the right and below.
        const QPoint shadow = productName->pos() - label2->pos();
        QVERIFY(shadow.x() > 0 && shadow.y() > 0);
        // Siblings are painted in the order of the child list, so the later one lies on top.
        const QList<QWidget*> order = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(order.indexOf(label2) > order.indexOf(productName));
        for (const char* name : {"Copyright", "Label3"}) {
            QLabel* link = Control<LinkLabel>(*about_, name);
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        }
    }

    void linksOpenTheirAddresses_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("fromAboutBox");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copyright label") << "Copyright" << true << "https://www.example.com/";
        QTest::newRow("e-mail label")
            << "Label3" << true << "mailto:podpora@example.com?subject=Lomtrak";
        QTest::newRow("portal") << "MultiportlVyk1" << false << "https://portal.example.org/";
        QTest::newRow("home page")
            << "Domovskstrnka1" << false << "https://www.example.com/?soft;lomtrak";
    }
    void linksOpenTheirAddresses() {
        QFETCH(QString, control);
        QFETCH(bool, fromAboutBox);
        QFETCH(QString, expected);
        if (fromAboutBox) {
            about_->show();
            auto* label = about_->findChild<QLabel*>(control);
            QVERIFY(label);
            // This click is the one that must open the link; the press and release after it must
            // add nothing, which the count of 1 below checks for both.
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            // A press that ends outside the label is no click.
            QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
            // The point is 20 pixels beyond the label's corner in both directions, given in the
            // label's own coordinates.
            QTest::mouseRelease(label, Qt::LeftButton, {},
                                label->rect().bottomRight() + QPoint(20, 20));
        } else {
            auto* action = main_->findChild<QAction*>(control);
            QVERIFY(action);
            action->trigger();
        }
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].link, expected);
        // The parent is the window the link was used in. The cast gives both branches of the
        // choice a common pointer type.
        QCOMPARE(opened_[0].parent, fromAboutBox ? static_cast<QWidget*>(about_) : main_);
        // The link survives parsing as the desktop will see it.
        QCOMPARE(QUrl(expected, QUrl::TolerantMode).toString(), expected);
    }

    void mailGoesToTheAddressShown() {
        about_->show();
        auto* address = Control<LinkLabel>(*about_, "Label3");
        QTest::mouseClick(address, Qt::LeftButton, {}, address->rect().center());
        QCOMPARE(opened_.size(), 1);
        const QUrl mail(opened_[0].link);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // For a mailto address the path is the recipient, so the mail goes to exactly the text the
        // label shows.
        QCOMPARE(mail.path(), address->text());
        QCOMPARE(mail.query(), QStringLiteral("subject=Lomtrak"));
        // Compares the whole string, which would also reveal escaping that the parsed parts above
        // could hide.
        QCOMPARE(opened_[0].link, QStringLiteral("mailto:") + links::SupportAddress() +
                                      QStringLiteral("?subject=Lomtrak"));
        // The home page is the site the copyright label opens, with the program's query.
        QCOMPARE(links::HomePageUrl(), links::SiteUrl() + QStringLiteral("?soft;lomtrak"));
    }

    void enterOrCloseEndsTheModalShowing_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Enter") << true;
        QTest::newRow("title bar close") << false;
    }
    void enterOrCloseEndsTheModalShowing() {
        QFETCH(bool, enter);
        // Noted inside the modal loop and checked after it, because a failing QVERIFY in the
        // lambda would leave only the lambda and not the test.
        bool wasModal = false;
        showAboutAndThen([&](TAboutBox* box) {
            wasModal = QApplication::activeModalWidget() == box;
            if (enter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->close();
        });
        QVERIFY(wasModal);
        QVERIFY(!about_->isVisible());
        // Closing the box by either way must not open a link.
        QVERIFY(opened_.isEmpty());
    }

    void centredFirstThenWhereLeft() {
        QPoint firstCentre;
        showAboutAndThen([&](TAboutBox* box) {
            // The frame includes the title bar, so the window as a whole is centred, not just its
            // contents.
            firstCentre = box->frameGeometry().center();
            // Moved away from the centre before closing, so that a second centring could not be
            // mistaken for a kept position.
            box->move(25, 35);
            box->accept();
        });
        const QPoint screenCentre = about_->screen()->availableGeometry().center();
        // One pixel is allowed for whole-number rounding: on a screen 1920 wide the centre is 959,
        // while a frame 401 wide placed at 760 has its centre at 960.
        QVERIFY(qAbs(firstCentre.x() - screenCentre.x()) <= 1);
        QVERIFY(qAbs(firstCentre.y() - screenCentre.y()) <= 1);
        QPoint second;
        // The same box object is shown again; accept() only hid it, and its position has to
        // survive that.
        showAboutAndThen([&](TAboutBox* box) {
            second = box->pos();
            box->accept();
        });
        QCOMPARE(second, QPoint(25, 35));
    }
};

// Makes the QApplication that widgets need before it runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
