#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace lomtrak::ui {

// The filter of the data file dialogs as the program has always written it, in pairs of
// label and pattern. The first label closes with a square bracket.
inline constexpr char16_t kDataFileFilter[] =
    u"INI soubory (*.ini]|*.ini|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*";

// Turns a "label|pattern|label|pattern" filter into Qt name filters that show each label
// exactly as written (the dialog is told to hide the appended patterns). Patterns separated
// by ';' are kept together, and "*.*" means every file, as it does on Windows.
QStringList NameFiltersOf(const QString& pairs);

// Sets up the open or the save dialog of the data file: default suffix "ini", the filter above
// with its first choice selected, `folder` as the initial folder. The open dialog also accepts
// a file that does not exist; the save dialog uses an existing file without asking.
void SetUpDataFileDialog(QFileDialog* dialog, bool forSaving, const QString& folder);

// The working directory becomes the folder of `file`, as after a choice in the system's
// dialogs; the help pages are looked for below it.
void EnterFolderOf(const QString& file);

}  // namespace lomtrak::ui
