#include "ui/main/FormatPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

#include "core/entry_table.h"
#include "ui/grid/EditField.h"
#include "ui/main/EditBar.h"
#include "ui/main/SecondTicks.h"
#include "ui/main/ToolBand.h"
#include "ui/program/Dialogs.h"
#include "ui/program/HandlerGuard.h"
#include "ui/program/Named.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {
// The catalogue, the regional settings and the evaluated text are code page 1250 whatever the
// list's file uses.
const TextCodec kCp1250;

QString Cp1250Text(std::string_view bytes) { return kCp1250.Decode(bytes); }

const QString kNotEvaluable = QStringLiteral("Formát obsahuje znaky, které nelze vyhodnotit.");
}  // namespace

FormatPanel::FormatPanel(const Parts& parts) : QObject(parts.window), parts_(parts) {
    setClock(clock_, std::make_unique<TimerTicks>());
}

// The band's field reads the codec, which goes with the window's members.
FormatPanel::~FormatPanel() { delete ToolBar2; }

void FormatPanel::show() {
    if (ToolBar2 == nullptr) createControls();
    // The edit bar goes and comes back so the panel's band lands above it.
    QToolBar* below = parts_.editBar.band();
    below->hide();
    ToolBar2->show();
    below->show();
}

void FormatPanel::hide() {
    if (ToolBar2 != nullptr) ToolBar2->hide();
}

void FormatPanel::createControls() {
    QMainWindow* window = parts_.window;
    QToolBar* below = parts_.editBar.band();
    ToolBar2 = Named(new QToolBar(QStringLiteral("ToolBar2"), window), "ToolBar2");
    FixBand(ToolBar2);
    // On a line of its own, between the button bar and the edit bar.
    window->insertToolBar(below, ToolBar2);
    window->insertToolBarBreak(below);
    Edit1 = Named(new QLineEdit(ToolBar2), "Edit1");
    Edit1->setValidator(new CodecValidator(parts_.codec, Edit1));
    ComboBox1 = Named(new QComboBox(ToolBar2), "ComboBox1");
    ComboBox1->setEditable(false);
    Button3 = Named(new QPushButton(QStringLiteral("<<"), ToolBar2), "Button3");
    Button4 = Named(new QPushButton(QStringLiteral("?"), ToolBar2), "Button4");
    Button4->setToolTip(QStringLiteral("Nápověda"));
    Button2 = Named(new QPushButton(QStringLiteral("Vyhodnotit"), ToolBar2), "Button2");
    Button1 = Named(new QPushButton(QStringLiteral("Vložit"), ToolBar2), "Button1");
    Button1->setToolTip(
        QStringLiteral("Vloží formát datumu/času do čtvrtého sloupce příslušného řádku"));

    const std::pair<QWidget*, int> controls[] = {{Edit1, 124},  {ComboBox1, 69}, {Button3, 28},
                                                 {Button4, 28}, {Button2, 75},   {Button1, 75}};
    for (const auto& [control, width] : controls) {
        control->setFixedSize(width, kBandHeight);
        ToolBar2->addWidget(control);
    }
    QWidget::setTabOrder(Edit1, ComboBox1);
    QWidget::setTabOrder(ComboBox1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);

    const std::pair<QPushButton*, void (FormatPanel::*)()> handlers[] = {
        {Button1, &FormatPanel::Button1Click},
        {Button2, &FormatPanel::Button2Click},
        {Button3, &FormatPanel::Button3Click},
        {Button4, &FormatPanel::Button4Click}};
    for (const auto& [button, handler] : handlers) {
        connect(button, &QPushButton::clicked, this,
                [this, h = handler] { parts_.guard.run([&] { (this->*h)(); }); });
    }

    for (const FormatSpecifier& entry : FormatSpecifiers) {
        ComboBox1->addItem(Cp1250Text(entry.specifier));
    }
    ComboBox1->setCurrentIndex(-1);

    UkazkaFormatu = new QLabel(ToolBar2);
    UkazkaFormatu->setObjectName(QStringLiteral("UkazkaFormatu"));
    UkazkaFormatu->setTextFormat(Qt::PlainText);
    UkazkaFormatu->setContentsMargins(6, 0, 6, 0);
    ToolBar2->addWidget(UkazkaFormatu);
    connect(Edit1, &QLineEdit::textChanged, this, &FormatPanel::refreshFormatSample);
    refreshFormatSample();
}

void FormatPanel::Button1Click() {
    // Any data row may receive the format, the first one too; only without a selected row
    // there is nowhere to put it.
    if (!parts_.table.IsDataRow(parts_.table.LastRow())) {
        parts_.dialogs.Message(parts_.window, Dialogs::Kind::Warning,
                               QStringLiteral("Musíte nejprve vybrat řádek"));
        return;
    }
    parts_.editBar.fieldForColumn(kFormat)->setText(Edit1->text());
}

void FormatPanel::Button2Click() {
    const std::optional<std::string> format = kCp1250.Encode(Edit1->text());
    if (!format) {
        parts_.dialogs.Message(parts_.window, Dialogs::Kind::Warning, kNotEvaluable);
        return;
    }
    const std::string result = EvaluateFormat(*format, parts_.settings, clock_);
    parts_.dialogs.Message(parts_.window, Dialogs::Kind::Information, Cp1250Text(result));
}

void FormatPanel::Button3Click() {
    // The field only takes what the list's encoding can store; specifiers are plain ASCII.
    const std::optional<std::string> format = parts_.codec.Encode(Edit1->text());
    if (!format) return;
    Edit1->setText(parts_.codec.Decode(AppendSpecifier(*format, ComboBox1->currentIndex())));
}

void FormatPanel::Button4Click() {
    parts_.dialogs.Message(parts_.window, Dialogs::Kind::Plain,
                           Cp1250Text(SpecifierHelp(ComboBox1->currentIndex())));
}

void FormatPanel::setClock(Clock clock, std::unique_ptr<SecondTicks> ticks) {
    clock_ = std::move(clock);
    if (ticks) {
        delete sampleTicks_;
        sampleTicks_ = ticks.release();
        sampleTicks_->setParent(this);
        sampleTicks_->setObjectName(QStringLiteral("SampleTicks"));
        connect(sampleTicks_, &SecondTicks::tick, this, &FormatPanel::tick);
    }
    tick();
}

void FormatPanel::refreshFormatSample() {
    if (UkazkaFormatu == nullptr) return;  // the panel is not made yet
    const std::optional<std::string> format = kCp1250.Encode(Edit1->text());
    UkazkaFormatu->setText(format ? Cp1250Text(EvaluateFormat(*format, parts_.settings, clock_))
                                  : kNotEvaluable);
}

// Runs just after each new second of the clock, so samples showing seconds keep in step.
void FormatPanel::tick() {
    refreshFormatSample();
    emit ticked();
    sampleTicks_->expectAfter(1000 - std::clamp(clock_().millisecond, 0, 999));
}

}  // namespace lomtrak::ui
