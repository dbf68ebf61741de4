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

// A save was refused because a cell holds a character that the file's encoding cannot hold
// (or, in a list of UTF-8 text, bytes that are no character); nothing was written. Names the
// first such cell in row order; the user interface words its own message from the parts.
class UnwritableCharacterError : public FileError {
public:
    UnwritableCharacterError(std::string path, std::string encoding, int row, int column,
                             std::string character)
        : FileError("Cannot save " + path + ": the file is in " + encoding +
                    ", which cannot hold a character of row " + std::to_string(row) + ", column " +
                    std::to_string(column)),
          path_(std::move(path)),
          encoding_(std::move(encoding)),
          row_(row),
          column_(column),
          character_(std::move(character)) {}
    const std::string& path() const { return path_; }
    const std::string& encoding() const { return encoding_; }
    // The cell: its data row (1 on) and its column of the entry table (1 to 4).
    int row() const { return row_; }
    int column() const { return column_; }
    // The character's bytes as the cell holds them, in the list's own text encoding.
    const std::string& character() const { return character_; }

private:
    std::string path_;
    std::string encoding_;
    int row_;
    int column_;
    std::string character_;
};

}  // namespace lomtrak
