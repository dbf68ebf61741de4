#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <memory>

#include "FakeDialogs.h"
#include "IniFixture.h"
#include "core/entry_table.h"
#include "ui/EditField.h"
#include "ui/Unit1.h"

using lomtrak::kFormat;
using lomtrak::ui::Dialogs;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::WriteIni;

class FormatPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString startDir_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    QString cell(int col, int row) const {
        return QString::fromStdString(window_->table().Cell(col, row));
    }
    void choose(const QString& specifier) {
        const int index = window_->ComboBox1->findText(specifier);
        QVERIFY(index >= 0);
        window_->ComboBox1->setCurrentIndex(index);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        startDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        QDir().mkpath(QStringLiteral("Data"));
        WriteIni(QStringLiteral("Data/vkl.ini"),
                 {{"Brno", "a", "", "hh"}, {"Praha", "b", "", ""}, {"Most", "c", "", "dd.mm"}});
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = std::make_unique<TMain>(dialogs_.get());
        window_->show();
        window_->PanelTS1->trigger();
    }

    void cleanup() {
        window_.reset();
        dialogs_.reset();
        QDir::setCurrent(startDir_);
        dir_.reset();
    }

    void listOffersTheSpecifiersWithNothingChosen() {
        QComboBox* combo = window_->ComboBox1;
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 33);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->itemText(0), QStringLiteral("c"));
        QCOMPARE(combo->itemText(27), QStringLiteral("am/pm"));
        QCOMPARE(combo->itemText(32), QStringLiteral("'xx'/\"xx\""));
    }

    void appendAddsOnlyTheChosenText() {
        QLineEdit* edit = window_->Edit1;
        window_->Button3->click();  // nothing chosen
        QCOMPARE(edit->text(), QString());
        choose(QStringLiteral("dd"));
        window_->Button3->click();
        window_->Button3->click();
        choose(QStringLiteral("yyyy"));
        window_->Button3->click();
        QCOMPARE(edit->text(), QStringLiteral("ddddyyyy"));
        window_->ComboBox1->setCurrentIndex(32);
        window_->Button3->click();
        QCOMPARE(edit->text(), QStringLiteral("ddddyyyy'xx'/\"xx\""));
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void helpShowsTheChosenSpecifiersText_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing chosen") << -1 << "Zobrazi napovedu k vybrane zkratce";
        QTest::newRow("d") << 1 << "day as a number without a leading zero (1-31).";
        QTest::newRow("ddd")
            << 3
            << "Displays the day as an abbreviation (Sun-Sat) using the strings given by the "
               "ShortDayNames global variable";
    }
    void helpShowsTheChosenSpecifiersText() {
        QFETCH(int, index);
        QFETCH(QString, text);
        window_->ComboBox1->setCurrentIndex(index);
        window_->Button4->click();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Plain);
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::Ok);
        QCOMPARE(dialogs_->shown[0].text, text);
    }

    void evaluateShowsTheResultInAnInformationBox() {
        window_->Edit1->setText(QStringLiteral("U"));
        const qint64 before = std::time(nullptr);
        window_->Button2->click();
        const qint64 after = std::time(nullptr);
        window_->Edit1->setText(QStringLiteral("'x' yyyy"));
        window_->Button2->click();

        QCOMPARE(dialogs_->shown.size(), 2);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Information);
        bool ok = false;
        const qint64 shown = dialogs_->shown[0].text.toLongLong(&ok);
        QVERIFY(ok);
        QVERIFY(shown >= before && shown <= after);
        QCOMPARE(dialogs_->shown[1].text,
                 QStringLiteral("x ") + QString::number(QDate::currentDate().year()));
        QCOMPARE(window_->Edit1->text(), QStringLiteral("'x' yyyy"));  // the format stays
    }

    void applyPutsTheFormatIntoTheSelectedRow_data() {
        QTest::addColumn<int>("row");  // selected row; 0: none selected yet
        QTest::addColumn<QString>("format");
        QTest::newRow("first data row") << 1 << "hh:nn";
        QTest::newRow("third row") << 3 << "U";
        QTest::newRow("empty format") << 3 << "";
    }
    void applyPutsTheFormatIntoTheSelectedRow() {
        QFETCH(int, row);
        QFETCH(QString, format);
        window_->table().SelectCell(lomtrak::kName, row);
        window_->Edit1->setText(format);
        window_->Button1->click();
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(window_->Edit2->text(), format);
        QCOMPARE(cell(kFormat, row), format);
        QCOMPARE(cell(kFormat, 2), QString());
    }

    void applyWithoutASelectedRowWarns_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("nothing selected since start") << false;
        QTest::newRow("selected row gone with a reload") << true;
    }
    void applyWithoutASelectedRowWarns() {
        QFETCH(bool, reload);
        if (reload) {
            window_->table().SelectCell(lomtrak::kName, 3);
            WriteIni(QStringLiteral("Data/vkl.ini"), {{"Jen", "jeden", "", ""}});
            window_->loadCurrentFile();
        }
        window_->Edit1->setText(QStringLiteral("hh"));
        const QString edit2 = window_->Edit2->text();
        window_->Button1->click();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("Musíte nejprve vybrat řádek"));
        QCOMPARE(window_->Edit2->text(), edit2);
        QCOMPARE(cell(kFormat, 1), reload ? QString() : QStringLiteral("hh"));
    }

    void applyOfTheTextTheFieldHoldsWritesNothing() {
        window_->table().SelectCell(lomtrak::kName, 3);
        QCOMPARE(window_->Edit2->text(), QStringLiteral("dd.mm"));
        window_->table().SetCell(kFormat, 3, "changed in the grid");
        window_->Edit1->setText(QStringLiteral("dd.mm"));
        window_->Button1->click();
        QCOMPARE(cell(kFormat, 3), QStringLiteral("changed in the grid"));
    }
};

QTEST_MAIN(FormatPanelTest)
#include "format_panel_test.moc"
