/*
 * Prepares the data file dialogs: the "label|pattern" filter text is turned into Qt's form and set
 * on the dialog with the other options.
 */
#include "ui/files/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lomtrak::ui {

QStringList NameFiltersOf(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over whole pairs; a last label without a pattern is left out. "Images|*.png;*.jpg"
    // becomes "Images (*.png *.jpg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses and shows what stands before them
        // when HideNameFilterDetails is set, so the label keeps its own brackets untouched.
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

void SetUpDataFileDialog(QFileDialog* dialog, bool forSaving, const QString& folder) {
    dialog->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, forSaving);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setDefaultSuffix(QStringLiteral("ini"));
    const QStringList filters = NameFiltersOf(QString::fromUtf16(kDataFileFilter));
    dialog->setNameFilters(filters);
    // Needs at least one filter, which kDataFileFilter's three pairs provide.
    dialog->selectNameFilter(filters.first());
    dialog->setDirectory(folder);
}

// The folder is made absolute before the switch, so a relative `file` is resolved against the old
// working directory.
void EnterFolderOf(const QString& file) { QDir::setCurrent(QFileInfo(file).absolutePath()); }

}  // namespace lomtrak::ui
