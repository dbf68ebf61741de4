#pragma once

#include <string>

namespace lomtrak {

// The folder of the data file and the help pages below a working directory: `workingDir`
// followed directly by "/Data".
std::string DataFolder(const std::string& workingDir);
// The default data file: DataFolder(workingDir) + "/vkl.ini".
std::string DefaultDataFile(const std::string& workingDir);

}  // namespace lomtrak
