// The format panel (ToolBar2) of the main window, and the samples of what formats and paths
// give now.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "core/format_tool.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/SecondTicks.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui {

namespace {
// The catalogue, the regional settings and the evaluated text are code page 1250 whatever the
// list's file uses.
const TextCodec kCp1250;

QString Cp1250Text(std::string_view bytes) { return kCp1250.Decode(bytes); }

const QString kNotEvaluable = QStringLiteral("Formát obsahuje znaky, které nelze vyhodnotit.");
const QString kSamplePrefix = QStringLiteral("Ukázka: ");
}  // namespace

void TMain::setupFormatPanel() {
    for (const FormatSpecifier& entry : FormatSpecifiers) {
        ComboBox1->addItem(Cp1250Text(entry.specifier));
    }
    ComboBox1->setCurrentIndex(-1);

    UkazkaFormatu = new QLabel(ToolBar2);
    UkazkaFormatu->setObjectName(QStringLiteral("UkazkaFormatu"));
    UkazkaFormatu->setTextFormat(Qt::PlainText);
    UkazkaFormatu->setContentsMargins(6, 0, 6, 0);
    ToolBar2->addWidget(UkazkaFormatu);
    connect(Edit1, &QLineEdit::textChanged, this, &TMain::refreshFormatSample);
    refreshFormatSample();
}

void TMain::Button1Click() {
    // Any data row may receive the format, the first one too; only without a selected row
    // there is nowhere to put it.
    if (!table_.IsDataRow(table_.LastRow())) {
        dialogs_->Message(this, Dialogs::Kind::Warning,
                          QStringLiteral("Musíte nejprve vybrat řádek"));
        return;
    }
    Edit2->setText(Edit1->text());
}

void TMain::Button2Click() {
    const std::optional<std::string> format = kCp1250.Encode(Edit1->text());
    if (!format) {
        dialogs_->Message(this, Dialogs::Kind::Warning, kNotEvaluable);
        return;
    }
    const std::string result = EvaluateFormat(*format, formatSettings_, clock_);
    dialogs_->Message(this, Dialogs::Kind::Information, Cp1250Text(result));
}

void TMain::Button3Click() {
    // The field only takes what the list's encoding can store; specifiers are plain ASCII.
    const std::optional<std::string> format = codec_.Encode(Edit1->text());
    if (!format) return;
    Edit1->setText(codec_.Decode(AppendSpecifier(*format, ComboBox1->currentIndex())));
}

void TMain::Button4Click() {
    dialogs_->Message(this, Dialogs::Kind::Plain,
                      Cp1250Text(SpecifierHelp(ComboBox1->currentIndex())));
}

// ---- Samples -------------------------------------------------------------------------------

void TMain::setupSamples() {
    UkazkaCesty = new QLabel(StatusBar1);
    UkazkaCesty->setObjectName(QStringLiteral("UkazkaCesty"));
    UkazkaCesty->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(UkazkaCesty, 1);

    model_->setPathToolTip([this](int row) { return kSamplePrefix + pathSample(row); });
    // Only the path or the format of the current row or of the edit bar's row alters what the
    // samples show; a keystroke in the name or Cam field costs nothing here.
    const auto refreshFor = [this](const QModelIndex& first, const QModelIndex& last) {
        const auto spans = [&](int col) {
            return first.column() <= col - 1 && col - 1 <= last.column();
        };
        if (!spans(kPath) && !spans(kFormat)) return;
        for (const int row : {table_.Row(), table_.LastRow()}) {
            if (row - 1 >= first.row() && row - 1 <= last.row()) {
                refreshPathSamples();
                return;
            }
        }
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, refreshFor);
    connect(model_, &QAbstractItemModel::modelReset, this, &TMain::refreshPathSamples);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMain::refreshPathSamples);
    connect(model_, &EntryTableModel::cellSelected, this, &TMain::refreshPathSamples);
    connect(model_, &EntryTableModel::currentCellMoved, this, &TMain::refreshPathSamples);

    setClock(clock_, std::make_unique<TimerTicks>());
}

void TMain::setClock(Clock clock, std::unique_ptr<SecondTicks> ticks) {
    clock_ = std::move(clock);
    if (ticks) {
        delete sampleTicks_;
        sampleTicks_ = ticks.release();
        sampleTicks_->setParent(this);
        sampleTicks_->setObjectName(QStringLiteral("SampleTicks"));
        connect(sampleTicks_, &SecondTicks::tick, this, &TMain::tickSamples);
    }
    tickSamples();
}

QString TMain::pathSample(int row) const {
    return codec_.Decode(ExpandTimestampMarks(table_.Cell(kPath, row), table_.Cell(kFormat, row),
                                              formatSettings_, clock_, table_.Encoding().Text()));
}

void TMain::refreshFormatSample() {
    if (UkazkaFormatu == nullptr) return;  // the format panel is not made yet
    const std::optional<std::string> format = kCp1250.Encode(Edit1->text());
    UkazkaFormatu->setText(format ? Cp1250Text(EvaluateFormat(*format, formatSettings_, clock_))
                                  : kNotEvaluable);
}

void TMain::refreshPathSamples() {
    const int row = table_.Row();
    UkazkaCesty->setText(table_.IsDataRow(row) ? kSamplePrefix + pathSample(row) : QString());
    const int edited = table_.LastRow();
    Edit4->setToolTip(table_.IsDataRow(edited) ? kSamplePrefix + pathSample(edited) : QString());
}

// Runs just after each new second of the clock, so samples showing seconds keep in step.
void TMain::tickSamples() {
    refreshFormatSample();
    refreshPathSamples();
    sampleTicks_->expectAfter(1000 - std::clamp(clock_().millisecond, 0, 999));
}

}  // namespace lomtrak::ui
