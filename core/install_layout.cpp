/*
 * Builds file locations from the executable's folder and prepares a user's data folder. The
 * installed paths are plain text work that never looks at the disk. The help page lookup tries its
 * candidates in order, and the seeding creates the folder before it decides whether to copy a
 * list.
 */
#include "core/install_layout.h"

#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/file_error.h"
#include "core/whole_file.h"

namespace lomtrak {

namespace {
namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
    // With an error code passed in, a missing or unreadable path counts as no file instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}
}  // namespace

std::string InstalledDataFolder(const std::string& executableDir) {
    fs::path folder = (fs::path(executableDir) / ".." / "share" / "lomtrak" / "Data");
    // "/opt/bin" gives "/opt/share/lomtrak/Data": the ".." is resolved in the text, so links are
    // not followed.
    return folder.lexically_normal().string();
}

std::string ModuleFile(const std::string& executableDir, const std::string& module) {
    fs::path file = fs::path(executableDir) / ".." / "lib" / "lomtrak" / (module + ".so");
    return file.lexically_normal().string();
}

std::string HelpPageFile(const std::string& workingDir, const std::string& executableDir,
                         const std::string& page) {
    const std::string local = DataFolder(workingDir) + "/" + page;
    if (IsFile(local)) return local;
    const std::string installed = InstalledDataFolder(executableDir) + "/" + page;
    if (IsFile(installed)) return installed;
    return local;
}

bool SeedUserDataFolder(const std::string& userFolder, const std::string& sampleList) {
    const std::string list = DefaultDataFile(userFolder);
    const fs::path dataFolder = fs::path(list).parent_path();
    std::error_code error;
    fs::create_directories(dataFolder, error);
    // A folder that exists already is no error, so the return value of create_directories is not
    // used.
    if (error || !fs::is_directory(dataFolder)) {
        throw FileError("Cannot create file " + dataFolder.string());
    }
    // A list that exists in any form (even a dangling link or a folder) is the user's.
    if (fs::exists(fs::symlink_status(list, error))) return false;
    const FileContent sample = ReadWholeFile(sampleList);
    if (sample.status != FileContent::Status::kRead) return false;
    WriteFileAtomically(list, sample.bytes, "Cannot create file " + list);
    return true;
}

}  // namespace lomtrak
