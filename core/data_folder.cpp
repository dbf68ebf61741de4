/*
 * Joins path text without touching the disk: "lists" gives "lists/Data", then
 * "lists/Data/vkl.ini".
 */
#include "core/data_folder.h"

namespace lomtrak {

std::string DataFolder(const std::string& workingDir) { return workingDir + "/Data"; }

std::string DefaultDataFile(const std::string& workingDir) {
    return DataFolder(workingDir) + "/vkl.ini";
}

}  // namespace lomtrak
