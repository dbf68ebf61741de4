#pragma once

#include <string>
#include <string_view>

namespace lomtrak {

// The data file seen as plain text, for the text view. Bytes pass through unchanged except
// line breaks, so whatever the file's encoding, nothing but the breaks can differ after a
// read and a write.

// Turns every line break (CR LF, LF alone, CR alone) into CR LF. A break at the very end stays
// a break at the very end, and text without one there gets none.
std::string ToCrLf(std::string_view bytes);

// Reads the whole file at `path` with its line breaks made CR LF (ToCrLf). Throws
// FileError("Cannot open file <path>") when the file cannot be opened or read, including
// when `path` names a folder.
std::string ReadTextFile(const std::string& path);

// Replaces the file at `path` with exactly `bytes` (no break is added at the end). The bytes go
// to a new file in the same folder that is then renamed over the old one, so a failure leaves
// the old file as it was. Throws FileError("Cannot create file <path>") on failure.
void WriteTextFile(const std::string& path, std::string_view bytes);

}  // namespace lomtrak
