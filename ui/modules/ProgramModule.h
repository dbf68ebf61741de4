#pragma once

#include <QObject>
#include <QString>

namespace lomtrak::ui {

// The program's module `module` ("lomtrak_browser", "lomtrak_cameras") that belongs to the
// running program (core's ModuleFile).
QString InstalledModule(const char* module);

// The root object of the Qt plug-in in `file`, or nullptr with `error` saying why. The loader
// is not kept: without an unload() the module stays mapped for the rest of the run, as it
// must while its objects and threads live.
QObject* LoadModuleRoot(const QString& file, QString* error);

// The plug-in's root as `Interface`; `what` names the module in the error when the file is
// some other plug-in.
template <class Interface>
Interface* LoadModule(const QString& file, const QString& what, QString* error) {
    QObject* root = LoadModuleRoot(file, error);
    if (root == nullptr) return nullptr;
    if (auto* module = qobject_cast<Interface*>(root)) return module;
    *error = QStringLiteral("Cannot load file %1\n\nIt is not Lomtrak's %2.").arg(file, what);
    return nullptr;
}

}  // namespace lomtrak::ui
