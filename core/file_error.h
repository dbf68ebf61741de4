#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace lomtrak {

// A file operation failed. what() is the complete message shown to the user, naming the
// file, for example "Unable to write to /home/eva/Data/vkl.ini".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A save was refused because the file is in an encoding that cannot be written back as it was
// found (file_encoding.h); the file was not touched. The user interface words its own message
// from the path and the encoding's name.
class EncodingError : public FileError {
public:
    EncodingError(std::string path, std::string encoding)
        : FileError("Cannot save " + path + ": the file is in " + encoding +
                    ", which Lomtrak cannot write back unchanged"),
          path_(std::move(path)),
          encoding_(std::move(encoding)) {}
    const std::string& path() const { return path_; }
    const std::string& encoding() const { return encoding_; }

private:
    std::string path_;
    std::string encoding_;
};

}  // namespace lomtrak
