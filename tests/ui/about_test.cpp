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

#include "FakeDialogs.h"
#include "ui/Links.h"
#include "ui/ProgramWindows.h"

using lomtrak::ui::LinkOpener;
using lomtrak::ui::ProgramWindows;
using lomtrak::ui::TAboutBox;
using lomtrak::ui::TMain;
using lomtrak::ui::TNahled;
using lomtrak::ui::test::FakeDialogs;
namespace links = lomtrak::ui::links;

namespace {
struct Opened {
    QWidget* parent;
    QString link;
};
}  // namespace

class AboutTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<ProgramWindows> windows_;
    TMain* main_ = nullptr;
    TAboutBox* about_ = nullptr;
    TNahled* nahled_ = nullptr;
    QList<Opened> opened_;
    LinkOpener previous_;

    void start() {
        dialogs_ = std::make_unique<FakeDialogs>();
        windows_ = std::make_unique<ProgramWindows>(dialogs_.get());
        main_ = &windows_->main;
        about_ = &windows_->about;
        nahled_ = &windows_->preview;
        main_->show();
    }

    // Shows the box modally through its menu command and answers it from inside the loop.
    void showAboutAndThen(std::function<void(TAboutBox*)> answer) {
        QTimer::singleShot(0, this, [this, answer] {
            QTRY_VERIFY(about_->isVisible());
            answer(about_);
            // Never leave a modal loop running when the check above failed.
            if (about_->isVisible()) about_->reject();
        });
        main_->Oprogramu1->trigger();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        previous_ = lomtrak::ui::SetLinkOpener([this](QWidget* parent, const QString& link) {
            opened_.append({parent, link});
        });
    }
    void cleanupTestCase() { lomtrak::ui::SetLinkOpener(previous_); }
    void init() {
        opened_.clear();
        start();
    }
    void cleanup() {
        windows_.reset();
        main_ = nullptr;
        about_ = nullptr;
        nahled_ = nullptr;
        dialogs_.reset();
    }

    void textsAndLayout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("text");
        QTest::newRow("ProductName") << "ProductName" << QPoint(82, 10) << "Lomtrak";
        QTest::newRow("Label2") << "Label2" << QPoint(80, 8) << "Lomtrak";
        QTest::newRow("Version") << "Version" << QPoint(80, 57)
                                 << "Verze 1.0.0.0 ze dne 9. 1. 2005";
        QTest::newRow("Label1") << "Label1" << QPoint(81, 35) << "Editor datových INI souborů";
        QTest::newRow("Copyright") << "Copyright" << QPoint(54, 104) << links::CopyrightText();
        QTest::newRow("Label3") << "Label3" << QPoint(80, 120) << "podpora@example.com";
    }
    void textsAndLayout() {
        QFETCH(QString, name);
        QFETCH(QPoint, pos);
        QFETCH(QString, text);
        auto* label = about_->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), about_->Panel1);
        QCOMPARE(label->pos(), pos);
        QCOMPARE(label->text(), text);
        QVERIFY2(label->geometry().right() < about_->Panel1->width(), qPrintable(name));
        // The fixed layout is measured for Arial's widths; another face cuts texts off.
        const QString family = QFontInfo(label->font()).family();
        if (!QStringList{"MS Sans Serif", "Arial", "Liberation Sans"}.contains(family)) {
            QSKIP(
                qPrintable("Neither Arial nor its metric twin Liberation Sans "
                           "(fonts-liberation2) is installed; the labels got " +
                           family));
        }
        // Nothing may be cut off by the panel's edge.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(name));
    }

    void boxFrame() {
        QCOMPARE(about_->windowTitle(), QStringLiteral("O programu..."));
        QCOMPARE(about_->size(), QSize(258, 194));
        QCOMPARE(about_->minimumSize(), about_->maximumSize());
        QCOMPARE(about_->Panel1->geometry(), QRect(8, 8, 241, 145));
        QCOMPARE(about_->ProgramIcon->geometry(), QRect(15, 12, 47, 48));
        about_->show();
        QVERIFY(!about_->ProgramIcon->pixmap().isNull());
        QCOMPARE(about_->OKButton->geometry(), QRect(91, 161, 75, 25));
        QCOMPARE(about_->OKButton->text(), QStringLiteral("OK"));
        QVERIFY(about_->OKButton->isDefault());
        // The dark title lies over the white one, which shows 2 pixels right and below.
        QCOMPARE(about_->ProductName->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(about_->ProductName->autoFillBackground());
        QVERIFY(!about_->Label2->autoFillBackground());
        QCOMPARE(about_->ProductName->font().pixelSize(), 27);
        QVERIFY(about_->ProductName->font().bold());
        const QList<QWidget*> order =
            about_->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(order.indexOf(about_->Label2) > order.indexOf(about_->ProductName));
        for (QLabel* link :
             {static_cast<QLabel*>(about_->Copyright), static_cast<QLabel*>(about_->Label3)}) {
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
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            // A press that ends outside the label is no click.
            QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
            QTest::mouseRelease(label, Qt::LeftButton, {},
                                label->rect().bottomRight() + QPoint(20, 20));
        } else {
            auto* action = main_->findChild<QAction*>(control);
            QVERIFY(action);
            action->trigger();
        }
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].link, expected);
        QCOMPARE(opened_[0].parent, fromAboutBox ? static_cast<QWidget*>(about_) : main_);
        // The link survives parsing as the desktop will see it.
        QCOMPARE(QUrl(expected, QUrl::TolerantMode).toString(), expected);
    }

    void mailGoesToTheAddressShown() {
        about_->show();
        QTest::mouseClick(about_->Label3, Qt::LeftButton, {}, about_->Label3->rect().center());
        QCOMPARE(opened_.size(), 1);
        const QUrl mail(opened_[0].link);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), about_->Label3->text());
        QCOMPARE(mail.query(), QStringLiteral("subject=Lomtrak"));
        QCOMPARE(opened_[0].link, links::SupportMailUrl());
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
        QVERIFY(opened_.isEmpty());
    }

    void centredFirstThenWhereLeft() {
        QPoint firstCentre;
        showAboutAndThen([&](TAboutBox* box) {
            firstCentre = box->frameGeometry().center();
            box->move(25, 35);
            box->accept();
        });
        const QPoint screenCentre = about_->screen()->availableGeometry().center();
        QVERIFY(qAbs(firstCentre.x() - screenCentre.x()) <= 1);
        QVERIFY(qAbs(firstCentre.y() - screenCentre.y()) <= 1);
        QPoint second;
        showAboutAndThen([&](TAboutBox* box) {
            second = box->pos();
            box->accept();
        });
        QCOMPARE(second, QPoint(25, 35));
    }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
