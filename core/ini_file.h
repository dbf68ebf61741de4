#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lomtrak {

// A value cannot be stored because it would break the file into extra lines (CR, LF) or be
// cut short by the Windows programs that share these files (NUL). what() names the key.
class IniValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file held as its bytes (CP1250 or UTF-8; a UTF-16LE file is converted to UTF-8 first,
// see file_encoding.h), with the reading and writing rules of the Windows profile functions
// that other programs use on the same files:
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
//   written; a later duplicate stays in the file untouched (Remove drops every duplicate so
//   that a removed key cannot reappear).
//
// Writing changes only what it must and keeps every other byte of the file: a value is
// replaced inside its own line (the key and the blanks around '=' keep their spelling, the
// line keeps its line break), a new key goes after the last key of its section, a new section
// goes at the end. New lines end in CR LF. A UTF-8 byte-order mark is kept but is never part
// of the first line.
//
// Parsing builds an index, so each lookup costs about the same whatever the size of the file.
// The file is limited to 4 GiB. Lookups remember where they last found a key, so even the
// const members must not run on one object from several threads at once.
class IniFile {
public:
    using SectionId = std::uint32_t;

    // An empty file: no lines, no byte-order mark.
    IniFile();
    // Takes the file's bytes. Throws std::length_error for 4 GiB or more.
    explicit IniFile(std::string bytes);

    bool HasUtf8Bom() const { return hasBom_; }
    static bool StartsWithUtf8Bom(std::string_view bytes);

    // Reads a whole section once, the cheap way: visits the keys of the first block of
    // `section` in file order with their values as read, straight from `bytes`, without
    // building lines or an index. A key written more than once is visited each time; its first
    // visit has the value that Find would give.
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

    // Produces in one walk over `bytes`, without lines or an index, what a series of Write and
    // Remove calls on the first block of `section` would give. Every key line of that block
    // is handed to `edit` in file order with its value as read; a key written more than once is
    // handed over each time, and only the caller knows which occurrence it means (a lookup
    // reads the first). kSet replaces the value as Write does (unchanged when it already reads
    // so), kRemove drops the line. `added` are keys missing from the file, written in that
    // order after the last key line of the block, or with a new section at the end of the
    // file. The bytes go to `sink` in pieces.
    //
    // The section and the added names are checked before the first piece goes out, with the
    // exceptions of Write. A new value is checked as its line is written, so a value that
    // Write refuses ends the rewrite halfway with IniValueError; a caller that must not fail
    // so checks its values beforehand with CheckValue.
    static void RewriteSection(
        std::string_view bytes, std::string_view section,
        const std::function<KeyEdit(std::string_view key, std::string_view value)>& edit,
        const std::vector<NewKey>& added, const std::function<void(std::string_view)>& sink);

    // Throws the IniValueError of Write when `value` holds CR, LF or NUL.
    static void CheckValue(std::string_view section, std::string_view key, std::string_view value);

    // The section to pass to the lookups below; nullopt when the file has no such section.
    std::optional<SectionId> FindSection(std::string_view name) const;

    // The value of `key` as read (trimmed, outer quotes removed), or nullopt when the key is
    // missing. The view stays valid until the next change of the file.
    std::optional<std::string_view> Find(SectionId section, std::string_view key) const;
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // The value of `key`, or `fallback` when the section or key is missing.
    std::string_view Read(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;

    // Sets `key` of `section` so that it reads back exactly as `value`, creating the section
    // or key when missing. A value with blanks at either end or with matching outer quotes is
    // stored inside double quotes for that. Writing the value a key already reads as changes
    // nothing (bytes after a NUL stay then). Throws IniValueError when the value holds CR, LF
    // or NUL, and std::invalid_argument for a section or key name that the file could not
    // hold; the file is unchanged then.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line (and the lines of its duplicates in that section). Returns
    // whether the key was there.
    bool Remove(std::string_view section, std::string_view key);

    // Whether any Write or Remove changed the file since it was parsed.
    bool IsModified() const { return modified_; }

    // The file's bytes with every change applied.
    std::string Bytes() const;
    // The same bytes handed out in pieces, in order, without holding them all at once.
    void WriteTo(const std::function<void(std::string_view)>& sink) const;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    struct Line {
        std::uint32_t begin =
            0;  // offset of the text in base_ or, with kInArena, its arena address
        std::uint32_t length = 0;       // bytes of text; the line break follows them there
        std::uint32_t section = kNone;  // the section whose key this is, kNone when not a key
        std::uint8_t eol = 0;           // bytes of line break: 0, 1 or 2
        std::uint8_t flags = 0;
    };
    enum LineFlag : std::uint8_t { kInArena = 1, kRemoved = 2, kDuplicate = 4 };

    struct Section {
        std::uint32_t header = kNone;  // line of "[name]"
        std::uint32_t anchor = kNone;  // line after which new keys go (last key, else header)
        bool created = false;          // added by Write: goes at the end of the file
        std::vector<std::uint32_t> appended;  // new key lines, in the order written
    };

    void Parse();
    std::string_view Text(const Line& line) const;
    std::string_view KeyOf(const Line& line) const;
    std::string_view ValueOfLine(const Line& line) const;

    std::uint32_t FindLine(SectionId section, std::string_view key) const;
    std::uint32_t FindLine(SectionId section, std::string_view key, std::uint64_t hash) const;
    void IndexInsert(std::uint32_t line, std::uint64_t hash);
    void IndexErase(std::uint32_t line);
    void GrowIndex();
    std::uint64_t HashOf(SectionId section, std::string_view key) const;

    const char* Data(const Line& line) const;
    char* ArenaAlloc(std::size_t size, std::uint32_t& address);
    std::uint32_t AddArenaLine(std::string_view text, std::string_view eol, std::uint32_t section);
    SectionId AddSection(std::string_view name);

    std::string base_;  // the bytes as parsed
    // Text of changed and new lines, in chunks; an arena address is chunk << kChunkBits | offset.
    static constexpr unsigned kChunkBits = 20;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0;
    std::size_t chunkCapacity_ = 0;
    std::size_t arenaBytes_ = 0;
    bool hasBom_ = false;
    bool modified_ = false;
    std::uint32_t parsedLines_ = 0;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    // Folds A-Z while hashing and comparing, so a lookup needs no folded copy of the name.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string, SectionId, FoldedHash, FoldedEqual> sectionIds_;
    // Open addressing over key lines. A slot holds the upper half of the key's hash as a tag
    // and, below it, the line index + 2; 0 is empty and 1 a removed key.
    static constexpr std::uint64_t kEmptySlot = 0;
    static constexpr std::uint64_t kRemovedSlot = 1;
    static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;
    static std::uint64_t Tag(std::uint64_t hash) { return hash & kTagMask; }
    std::vector<std::uint64_t> slots_;
    std::size_t slotsUsed_ = 0;  // live and removed slots
    // Later duplicates of an indexed key line, by the indexed line.
    std::unordered_multimap<std::uint32_t, std::uint32_t> duplicates_;
    mutable std::uint32_t lastFound_ = kNone;  // where the next lookup looks first
    mutable std::string lastSectionName_;      // the last section found, as it was asked for
    mutable SectionId lastSectionId_ = kNone;
};

}  // namespace lomtrak
