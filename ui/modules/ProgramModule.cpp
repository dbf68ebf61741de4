/*
 * Loads a plug-in from the path that core's ModuleFile derives from the program's folder;
 * LoadModule then casts the root object to its interface.
 */
#include "ui/modules/ProgramModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QPluginLoader>

#include "core/install_layout.h"

namespace lomtrak::ui {

QString InstalledModule(const char* module) {
    const std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return QFile::decodeName(ModuleFile(dir, module).c_str());
}

QObject* LoadModuleRoot(const QString& file, QString* error) {
    QPluginLoader loader(file);
    QObject* root = loader.instance();
    // `error` is written only on failure, so callers test the pointer.
    if (root == nullptr) {
        *error = QStringLiteral("Cannot load file %1\n\n%2").arg(file, loader.errorString());
    }
    return root;
}

}  // namespace lomtrak::ui
