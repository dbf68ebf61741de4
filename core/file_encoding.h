#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// How a data file's bytes are to be read and written. Loading into the grid, the text view and
// both saves all follow this one decision, so a file is never shown one way and written another.
struct FileEncoding {
    enum Kind {
        kCp1250,      // bytes as they are; any UTF-8 byte-order mark is kept but is no text
        kUtf8,        // a UTF-8 byte-order mark followed by valid UTF-8
        kUtf16Le,     // FF FE followed by valid UTF-16LE
        kUnwritable,  // Unicode that cannot be written back faithfully: refused for saving
    };
    Kind kind = kCp1250;
    // Bytes of byte-order mark before the text; they are kept as they are on every write.
    std::size_t bomSize = 0;
    // For messages: "CP1250", "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE".
    std::string_view name = "CP1250";

    bool Writable() const { return kind != kUnwritable; }
    // Whether the texts of the file (cells, text view) are UTF-8 inside the program.
    bool TextIsUtf8() const { return kind == kUtf8 || kind == kUtf16Le; }
    bool operator==(const FileEncoding&) const = default;
};

// Decides from the file's bytes. A UTF-8 byte-order mark counts only when the rest is valid
// UTF-8, so that code page 1250 bytes behind one are never taken for UTF-8 (reading them as
// CP1250 gives every byte back unchanged). FF FE starts UTF-16LE, and FF FE 00 00 UTF-32LE, as
// for the Windows functions; FE FF (UTF-16BE), 00 00 FE FF (UTF-32BE), and UTF-16LE with an odd
// byte count or an unpaired surrogate are unwritable. Costs a few byte comparisons for a file
// without a byte-order mark.
FileEncoding DetectEncoding(std::string_view bytes);

// The text of the file as the INI rules read it: UTF-16LE is converted to UTF-8 without its
// byte-order mark; every other file is handed back as it is (the INI parser skips a UTF-8 mark).
// `storage` holds the converted text when one is needed.
std::string_view TextOf(std::string_view bytes, const FileEncoding& encoding, std::string& storage);

// Whether `bytes` is UTF-8 as a strict decoder takes it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// Exact conversions between UTF-16LE (no byte-order mark) and UTF-8. Both refuse what has no
// exact counterpart (an odd byte count, an unpaired surrogate, invalid UTF-8) instead of putting
// a replacement character in its place. A conversion there and back gives the very same bytes.
std::optional<std::string> Utf16LeToUtf8(std::string_view utf16);
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);

}  // namespace lomtrak
