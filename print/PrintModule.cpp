// The print module's root: the print dialog and the printing of the text view.
#include <QObject>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>

#include "ui/modules/PrintEngine.h"

namespace lomtrak {
namespace {

class PrintModule final : public QObject, public ui::PrintEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LOMTRAK_PRINT_ENGINE_IID)
    Q_INTERFACES(lomtrak::ui::PrintEngine)

public:
    void Print(QPlainTextEdit* text, QWidget* parent,
               const std::function<int(QDialog* dialog)>& run) override {
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        if (run(&dialog) != QDialog::Accepted) return;
        text->print(&printer);
    }
};

}  // namespace
}  // namespace lomtrak

#include "PrintModule.moc"
