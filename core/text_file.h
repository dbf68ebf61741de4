#pragma once

#include <string>
#include <string_view>

#include "core/file_encoding.h"

namespace lomtrak {

// The data file seen as plain text, for the text view. Only the line breaks change between a
// read and a write: the text is the file's own bytes (code page 1250) or, for a Unicode file,
// its exact UTF-8 form, and the byte-order mark goes back in front as it was.

// Turns every line break (CR LF, LF alone, CR alone) into CR LF. A break at the very end stays
// a break at the very end, and text without one there gets none.
std::string ToCrLf(std::string_view bytes);

// Replaces the file at `path` with exactly `bytes` (no break is added at the end). The bytes go
// to a new file in the same folder that is then renamed over the old one, so a failure leaves
// the old file as it was. Throws FileError("Cannot create file <path>") on failure.
void WriteTextFile(const std::string& path, std::string_view bytes);

// A file's text as the text view holds it, with what it takes to write it back.
struct TextFileContent {
    FileEncoding encoding;  // DetectEncoding of the file
    std::string bom;        // the byte-order mark, kept apart from the text
    // CR LF breaks; UTF-8 when encoding.TextIsUtf8(), else the file's bytes (an unwritable
    // file's bytes as they are, mark included, since nothing converts them exactly).
    std::string text;
};

// Reads the whole file at `path` and decides its encoding in one go. Throws
// FileError("Cannot open file <path>") when the file cannot be opened or read, including
// when `path` names a folder.
TextFileContent ReadTextFileContent(const std::string& path);

// The bytes of a file holding `text` in the encoding of `content` (whose `text` is ignored):
// its byte-order mark, then the text, converted to UTF-16LE for such a file. Throws
// EncodingError naming `path` for an unwritable encoding, and FileError("Cannot create file
// <path>") for text that is not valid UTF-8 when UTF-16 needs it.
std::string FileBytesOf(std::string_view text, const TextFileContent& content,
                        const std::string& path);

}  // namespace lomtrak
