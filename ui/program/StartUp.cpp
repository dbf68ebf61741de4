/*
 * Settles the working directory and names the file to load. The user's data folder is entered
 * first and the given file's folder second, so with both the latter remains current.
 */
#include "ui/program/StartUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/file_error.h"
#include "core/install_layout.h"
#include "ui/files/FileDialogs.h"

namespace lomtrak::ui {

QString UserDataFolder() {
    // The path contains the application's name, which must therefore be set before this call.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString EnterStartFolder(const CommandLine& commandLine) {
    if (commandLine.userData) {
        const QString folder = UserDataFolder();
        const auto bytes = [](const QString& path) {
            return QFile::encodeName(path).toStdString();
        };
        const std::string sample =
            InstalledDataFolder(bytes(QCoreApplication::applicationDirPath())) + "/vkl.ini";
        SeedUserDataFolder(bytes(folder), sample);
        // Comes after the seeding, since setCurrent fails for a folder that does not exist.
        if (!QDir::setCurrent(folder)) throw FileError("Cannot open file " + bytes(folder));
    }
    if (commandLine.file.isEmpty()) return {};
    EnterFolderOf(commandLine.file);
    return commandLine.file;
}

}  // namespace lomtrak::ui
