#pragma once

#include <stdexcept>
#include <string>

namespace lomtrak {

// A file operation failed. what() is the complete message shown to the user, naming the
// file, for example "Unable to write to /home/eva/Data/vkl.ini".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lomtrak
