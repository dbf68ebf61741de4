#pragma once

// The encodings of data files by the rules of core/file_encoding.h, written apart from the
// core's own code so that the load and the save can be checked against them.

#include <optional>
#include <string>
#include <string_view>

#include "core/file_encoding.h"

namespace lomtrak::test {

// How the bytes of a file are read and written (see DetectEncoding).
FileEncoding::Kind ReferenceEncodingOf(std::string_view bytes);

// UTF-16LE (no byte-order mark) as UTF-8 and back; nullopt where there is no exact
// counterpart: an odd byte count, an unpaired surrogate, UTF-8 that a strict decoder refuses
// (overlong forms, surrogates, beyond U+10FFFF, a sequence cut short).
std::optional<std::string> ReferenceUtf16LeToUtf8(std::string_view utf16);
std::optional<std::string> ReferenceUtf8ToUtf16Le(std::string_view utf8);

}  // namespace lomtrak::test
