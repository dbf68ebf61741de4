#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// How the program holds a file's texts (the list's cells, the text view): the bytes of a code
// page 1250 file as they are, or the text of a Unicode file as UTF-8.
enum class TextEncoding { kCp1250, kUtf8 };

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
    TextEncoding Text() const { return TextIsUtf8() ? TextEncoding::kUtf8 : TextEncoding::kCp1250; }
    bool operator==(const FileEncoding&) const = default;
};

// Decides from the file's bytes. A UTF-8 byte-order mark counts only when the rest is valid
// UTF-8, so that code page 1250 bytes behind one are never taken for UTF-8 (reading them as
// CP1250 gives every byte back unchanged). FF FE starts UTF-16LE, and FF FE 00 00 UTF-32LE, as
// for the Windows functions; FE FF (UTF-16BE), 00 00 FE FF (UTF-32BE), and UTF-16LE with an odd
// byte count or an unpaired surrogate are unwritable. Costs a few byte comparisons for a file
// without a byte-order mark.
FileEncoding DetectEncoding(std::string_view bytes);

// What a new file for a list read from a file of `list`'s encoding starts with: the byte-order
// mark of a Unicode encoding, nothing for code page 1250 (not even a mark its file had) nor for
// an unwritable encoding, whose texts the program holds as CP1250 bytes. DetectEncoding of these
// bytes is the new file's encoding, so it reads back as the list was shown.
std::string_view NewFileStart(const FileEncoding& list);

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

// Where a character lies in a text: its first byte and its length in bytes.
struct TextSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool operator==(const TextSpan&) const = default;
};

// `text` from one text encoding to the other, exactly. Gives nothing when a character has no
// counterpart (a CP1250 byte that stands for no character, a character CP1250 lacks, bytes that
// are no UTF-8) and then sets `refused`, when given, to the first such character (a single byte
// where the UTF-8 is broken). UTF-8 to UTF-8 gives the text back once it is valid UTF-8; CP1250
// to CP1250 gives it back as it is.
std::optional<std::string> ConvertText(std::string_view text, TextEncoding from, TextEncoding to,
                                       TextSpan* refused = nullptr);

}  // namespace lomtrak
