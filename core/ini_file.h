#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {

// A value cannot be stored because it would break the file into extra lines (CR, LF) or be
// cut short by the Windows programs that share these files (NUL). what() names the key.
class IniValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The INI engine of the data file: one walk over a file's bytes (CP1250 or UTF-8; a UTF-16LE
// file is converted to UTF-8 first, see file_encoding.h) reads or rewrites one section, with
// the reading and writing rules of the Windows profile functions that other programs use on
// the same files:
//
// - Lines end in LF, CR LF or a lone CR; a line break is never part of a line.
// - "[name]" (blanks allowed around it and inside the brackets) opens a section; a line that
//   starts with '[' but has no ']' is ignored. Lines starting with ';' are comments.
// - "key=value" inside a section: the key ends at the first '='. White space of the C locale
//   (space, tab, vertical tab, form feed; not the CP1250 no-break space 0xA0) around key and
//   value is trimmed, then one pair of matching outer quotes ("..." or '...') is removed from
//   the value, and the value ends at its first NUL (the bytes after it stay in the file until
//   the value is written anew). A line without '=' is a key with an empty value; writing it
//   gives that line its '=' and value. Lines before the first section belong to no section.
// - Section and key names match without regard to the case of the letters A to Z only.
// - When a section name or a key appears twice, the first occurrence is the one read and
//   written; a later duplicate stays in the file untouched (removing a key drops every
//   duplicate so that it cannot reappear).
//
// Writing changes only what it must and keeps every other byte of the file: a value is
// replaced inside its own line (the key and the blanks around '=' keep their spelling, the
// line keeps its line break), a new key goes after the last key of its section, a new section
// goes at the end. New lines end in CR LF. A UTF-8 byte-order mark is kept but is never part
// of the first line.
//
// None of these builds lines or an index: a load and a save cost one pass over the file.
class IniFile {
public:
    // Reads a whole section once: visits the keys of the first block of `section` in file
    // order with their values as read, straight from `bytes`. A key written more than once is
    // visited each time; its first visit has the value that a lookup would give.
    static void ScanSection(
        std::string_view bytes, std::string_view section,
        const std::function<void(std::string_view key, std::string_view value)>& visit);

    // One key line of a section as ScanSectionBlocks reports it.
    struct KeyLine {
        std::string_view key;
        std::string_view value;  // as read
        std::size_t lineNumber;  // 1-based; every line break of the rules above ends a line
        bool firstBlock;         // in the first block of the section, the one that is read
    };

    // Visits the key lines of every block of `section` in file order, those of later blocks
    // (never read) too, with their line numbers. For telling the user which lines count.
    static void ScanSectionBlocks(std::string_view bytes, std::string_view section,
                                  const std::function<void(const KeyLine&)>& visit);

    // What RewriteSection does with one key line.
    struct KeyEdit {
        enum Kind : std::uint8_t { kKeep, kSet, kRemove } kind = kKeep;
        std::string_view value;  // for kSet: the value the key is to read back as
    };
    struct NewKey {
        std::string key;
        std::string_view value;
    };

    // Produces in one walk over `bytes` what writing and removing keys of the first block of
    // `section` one at a time would give. Every key line of that block is handed to `edit` in
    // file order with its value as read; a key written more than once is handed over each time, and
    // only the caller knows which occurrence it means (a lookup reads the first). kSet replaces the
    // value in place (unchanged when it already reads so), kRemove drops the line. `added` are keys
    // missing from the file, written in that order after the last key line of the block, or with a
    // new section at the end of the file. The bytes go to `sink` in pieces.
    //
    // The section and the added names are checked before the first piece goes out
    // (std::invalid_argument for a name that the file could not hold). The new values are the
    // caller's to check (CanHoldValue) before: it knows them all before the first piece goes
    // out, and a save must refuse a value before it writes anything. A second look here would
    // cost a pass over every value the save writes.
    static void RewriteSection(
        std::string_view bytes, std::string_view section,
        const std::function<KeyEdit(std::string_view key, std::string_view value)>& edit,
        const std::vector<NewKey>& added, const std::function<void(std::string_view)>& sink);

    // Whether `value` can be a value of the file: it holds no CR, LF or NUL.
    static bool CanHoldValue(std::string_view value);
    // Throws IniValueError naming the key when `value` holds CR, LF or NUL.
    static void CheckValue(std::string_view section, std::string_view key, std::string_view value);
};

}  // namespace lomtrak
