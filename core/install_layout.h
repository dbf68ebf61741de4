#pragma once

#include <filesystem>
#include <string>

namespace lomtrak {

// Where an installed Lomtrak keeps its shared files. The program lives in <prefix>/bin, its help
// pages and sample list in <prefix>/share/lomtrak/Data and its modules in
// <prefix>/lib/lomtrak, so everything is found from the executable's folder and an installation
// moved to another prefix keeps working. The build tree mirrors this layout (app/lomtrak,
// lib/lomtrak and share/lomtrak/Data side by side).

// The folder of help pages and the sample list that belongs to the executable in
// `executableDir` (lexically normalised, without a trailing separator).
std::string InstalledDataFolder(const std::string& executableDir);

// The program's module `module` (a Qt plug-in: "lomtrak_browser", "lomtrak_cameras") that
// belongs to the executable in `executableDir`: <prefix>/lib/lomtrak/<module>.so, lexically
// normalised. The program loads a module on the first command that needs it (the preview or
// help, the camera check), so a start that uses neither never maps the web engine or the
// network libraries.
std::string ModuleFile(const std::string& executableDir, const std::string& module);

// The program's helper executable `program` ("lomtrak_decoder", which decodes camera pictures in
// a process of its own) beside its modules: <prefix>/lib/lomtrak/<program>, lexically normalised.
// Inline, since the camera module finds its decoder and links no part of the core's library.
inline std::string HelperProgramFile(const std::string& executableDir, const std::string& program) {
    const std::filesystem::path file =
        std::filesystem::path(executableDir) / ".." / "lib" / "lomtrak" / program;
    return file.lexically_normal().string();
}

// The help page `page` ("lomtrak.html", "lomtrako.html") to show: Data/<page> below
// `workingDir` when that file exists, else the installed one when that exists, else the one
// below `workingDir` again (the browser then reports the missing page, as it always did).
std::string HelpPageFile(const std::string& workingDir, const std::string& executableDir,
                         const std::string& page);

// Prepares a per-user working directory: creates `userFolder`/Data and, when it holds no
// vkl.ini yet, copies `sampleList` there. An existing list is never touched; a missing sample
// leaves the folder without a list (the first Save creates it). Returns whether the list was
// copied. Throws FileError("Cannot create file <path>") when the folder or the copy cannot be
// made.
bool SeedUserDataFolder(const std::string& userFolder, const std::string& sampleList);

}  // namespace lomtrak
