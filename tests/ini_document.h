#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lomtrak {

// The INI file as a document held in memory: parsed once into lines and an index, then read
// and changed key by key, by the rules of core/ini_file.h. The program reads and writes its
// files only through the one-pass IniFile calls; this is their reference model, against
// which the tests and the fuzz target check them (and how saves once worked).
//
// Parsing builds an index, so each lookup costs about the same whatever the size of the file,
// and the model keeps up with lists of 100,000 entries. The file is limited to 4 GiB. Lookups
// remember where they last found a key, so even the const members must not run on one object
// from several threads at once.
class IniDocument {
public:
    using SectionId = std::uint32_t;

    // An empty file: no lines, no byte-order mark.
    IniDocument();
    // Takes the file's bytes. Throws std::length_error for 4 GiB or more.
    explicit IniDocument(std::string bytes);

    bool HasUtf8Bom() const { return hasBom_; }
    static bool StartsWithUtf8Bom(std::string_view bytes);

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
