#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {

// The INI file as a plain list of lines, read and changed key by key by the rules of
// core/ini_file.h: the reference model that the tests and the fuzz target check the core's
// one-pass engine against (and how saves once worked).
//
// It is written apart from the engine on purpose and shares none of its code: every rule is
// spelled out again here the simplest way, each lookup walks the lines from the top, and a
// fault in the engine's reading of a line cannot hide behind the same fault in the model.
// Slow (a lookup costs the whole file) and meant for test-sized files only.
class IniDocument {
public:
    // An empty file: no lines, no byte-order mark.
    IniDocument() = default;
    // Takes the file's bytes (text: a UTF-16LE file converted to UTF-8 first).
    explicit IniDocument(std::string_view bytes);

    bool HasUtf8Bom() const { return hasBom_; }
    static bool StartsWithUtf8Bom(std::string_view bytes);

    // The value of `key` in `section` as read (trimmed, outer quotes removed, up to a NUL), or
    // nullopt when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value of `key`, or `fallback` when the section or key is missing.
    std::string Read(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const;

    // Sets `key` of `section` so that it reads back exactly as `value`, creating the section
    // or key when missing. A value with blanks at either end or with matching outer quotes is
    // stored inside double quotes for that. Writing the value a key already reads as changes
    // nothing (bytes after a NUL stay then). Throws IniValueError (core/ini_file.h) when the
    // value holds CR, LF or NUL, and std::invalid_argument for a section or key name that the
    // file could not hold; the file is unchanged then.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line and the lines of its duplicates in that section. Returns whether
    // the key was there.
    bool Remove(std::string_view section, std::string_view key);

    // Whether any Write or Remove changed the file since it was read.
    bool IsModified() const { return modified_; }

    // The file's bytes with every change applied.
    std::string Bytes() const;

private:
    struct Line {
        std::string text;  // without its line break
        std::string eol;   // "", "\n", "\r\n" or "\r"
        // A removed key line is left in the list, unwritten: new keys of its section still go
        // after the place where the last key was.
        bool removed = false;
    };

    // Where the lines of the first "[section]" block are: its header, and the line after its
    // last line. nullopt when the file has no such section.
    struct Block {
        std::size_t header;
        std::size_t end;
    };
    std::optional<Block> FindBlock(std::string_view section) const;
    // The line index of the first key line `key` in the block, if any.
    std::optional<std::size_t> FindKey(const Block& block, std::string_view key) const;

    std::vector<Line> lines_;
    bool hasBom_ = false;
    bool modified_ = false;
};

}  // namespace lomtrak
