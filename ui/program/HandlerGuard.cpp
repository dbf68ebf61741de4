/*
 * Runs a handler's body and turns an exception that leaves it into a message box over the window,
 * so it does not travel on into Qt's event loop. Handlers are tried from the top, so the two
 * refused saves stand before the general std::exception. An exception of another type gives an
 * error box without text.
 */
#include "ui/program/HandlerGuard.h"

#include <exception>

#include "core/entry_table.h"
#include "core/file_error.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/program/Dialogs.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

void HandlerGuard::run(const std::function<void()>& body) const {
    // Declared outside the try block, so it outlives the catch handlers: its destructor runs after
    // the message box has closed, and after a failed body too.
    const CommandStep step(history_);
    try {
        body();
    } catch (const EncodingError& e) {
        // Refused before anything was written, so the user learns the file is as it was.
        dialogs_.Message(
            window_, Dialogs::Kind::Warning,
            QStringLiteral("Soubor %1 je v kódování %2, které Lomtrak neumí zapsat "
                           "zpět beze změny. Soubor nebyl změněn.")
                .arg(QString::fromLocal8Bit(e.path()), QString::fromLatin1(e.encoding())));
    } catch (const UnwritableCharacterError& e) {
        // Also refused before anything was written; the character is shown as the list holds it.
        tellUnwritable(QString::fromLocal8Bit(e.path()), QString::fromLatin1(e.encoding()),
                       codec_.Decode(e.character()), e.row(), e.column());
    } catch (const std::exception& e) {
        dialogs_.Message(window_, Dialogs::Kind::Error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs_.Message(window_, Dialogs::Kind::Error, QString());
    }
}

void HandlerGuard::tellUnwritable(const QString& file, const QString& encoding,
                                  const QString& character, int row, int column) const {
    // The five texts go into one arg() call, which replaces all places in a single pass, so a "%1"
    // inside a file name stays as it is. The column is named by its cell in row 0.
    dialogs_.Message(window_, Dialogs::Kind::Warning,
                     QStringLiteral("Soubor %1 je v kódování %2, do kterého nelze zapsat znak "
                                    "„%3“ (řádek %4, %5). Soubor nebyl změněn.")
                         .arg(file, encoding, character, QString::number(row),
                              codec_.Decode(table_.Cell(column, 0))));
}

}  // namespace lomtrak::ui
