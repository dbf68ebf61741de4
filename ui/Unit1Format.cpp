// The format panel (ToolBar2) of the main window.
#include <QComboBox>
#include <QLineEdit>

#include "core/format_tool.h"
#include "ui/EditField.h"
#include "ui/Unit1.h"

namespace lomtrak::ui {

namespace {
// The catalogue, the regional settings and the evaluated text are code page 1250 whatever the
// list's file uses.
const TextCodec kCp1250;

QString Cp1250Text(std::string_view bytes) { return kCp1250.Decode(bytes); }
}  // namespace

void TMain::setupFormatPanel() {
    for (const FormatSpecifier& entry : FormatSpecifiers) {
        ComboBox1->addItem(Cp1250Text(entry.specifier));
    }
    ComboBox1->setCurrentIndex(-1);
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
        dialogs_->Message(this, Dialogs::Kind::Warning,
                          QStringLiteral("Formát obsahuje znaky, které nelze vyhodnotit."));
        return;
    }
    const std::string result = EvaluateFormat(*format, FormatSettings::FromLocale());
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

}  // namespace lomtrak::ui
