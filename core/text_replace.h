#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/entry_table.h"
#include "core/file_encoding.h"

namespace lomtrak {

// The rules of Nahradit: what matches in a cell, what takes its place, and whether the list's
// encoding can hold the result. Matching works on characters, never on bytes, so that letters
// fold alike in CP1250 and UTF-8 lists; whatever a replacement leaves alone keeps its bytes.

// A cell's text as characters, with where each begins in the cell's bytes (one more entry at
// the end: the bytes' size). A byte that stands for no character (one of the five unassigned
// CP1250 bytes, broken UTF-8) becomes U+F700 + byte, a private character no typed text holds.
struct DecodedText {
    std::u32string chars;
    std::vector<std::uint32_t> offsets;
};
DecodedText DecodeCell(std::string_view bytes, TextEncoding encoding);
// The same into `decoded`, whose room is used again.
void DecodeInto(std::string_view bytes, TextEncoding encoding, DecodedText& decoded);

// Simple case folding (to lower case) for the letters of the scripts the lists hold: Latin
// (with every Czech letter), Greek, Cyrillic. Never folds a character outside ASCII into ASCII.
char32_t FoldCase(char32_t c);

// One match in a text of characters: [begin, end), and the groups a regular expression
// captured (group 1 first; {npos, npos} for one that took no part).
struct TextMatch {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
};

// Finds what is to be replaced. The plain matcher is here; the regular expression matcher
// is the user interface's (QRegularExpression), as the standard library's cannot fold letters
// outside ASCII.
class TextMatcher {
public:
    virtual ~TextMatcher() = default;
    // The first match that begins at `from` or later.
    virtual std::optional<TextMatch> Find(std::u32string_view text, std::size_t from) const = 0;
    // A match of the whole text.
    virtual std::optional<TextMatch> MatchWhole(std::u32string_view text) const = 0;
    // False when `bytes` surely hold no match: lets a replace skip decoding most cells.
    virtual bool MayMatch(std::string_view /*bytes*/) const { return true; }
    // Whether FindInBytes finds exactly what Find finds, in the cell's bytes as they are.
    virtual bool FindsBytes() const { return false; }
    // The first match at byte `from` or later, as [begin, end) in bytes; only if FindsBytes.
    virtual std::optional<std::pair<std::size_t, std::size_t>> FindInBytes(
        std::string_view /*bytes*/, std::size_t /*from*/) const {
        return std::nullopt;
    }
};

// The text itself, letter case folded unless `matchCase`. An empty text matches nothing.
class PlainMatcher : public TextMatcher {
public:
    PlainMatcher(std::u32string text, bool matchCase);
    std::optional<TextMatch> Find(std::u32string_view text, std::size_t from) const override;
    std::optional<TextMatch> MatchWhole(std::u32string_view text) const override;
    bool MayMatch(std::string_view bytes) const override;
    // An ASCII text is found where its bytes are, in either encoding: ASCII letters fold only
    // into ASCII, no other character folds into ASCII, and in both encodings an ASCII
    // character is its one byte and no byte of another character is ASCII.
    bool FindsBytes() const override { return ascii_ && !text_.empty(); }
    std::optional<std::pair<std::size_t, std::size_t>> FindInBytes(std::string_view bytes,
                                                                   std::size_t from) const override;

private:
    bool Equal(char32_t a, char32_t b) const {
        return matchCase_ ? a == b : FoldCase(a) == FoldCase(b);
    }
    std::u32string text_;
    bool matchCase_;
    bool ascii_;
    std::string bytes_;  // an ASCII text's bytes, folded unless matchCase
    // How far a search in bytes moves on after a window ending in each byte (without
    // matchCase, both cases of a letter move alike).
    std::array<std::size_t, 256> skip_{};
};

struct ReplaceRule {
    const TextMatcher* matcher = nullptr;
    std::u32string replacement;
    // "\0" … "\9" in the replacement stand for the match and its groups, "\\" for "\".
    bool groups = false;
    // Only a match of the whole cell counts.
    bool wholeCell = false;
    // A column of the entry table (kName … kFormat), or 0 for all four.
    int column = 0;
};

struct CellChange {
    int col = 0;
    int row = 0;
    std::string text;
};

struct ReplacePlan {
    std::vector<CellChange> changes;  // in row order, each cell once, only cells that differ
    int occurrences = 0;
    // A character of the replacement that the list's encoding cannot hold, and the first cell
    // that would have taken it; the plan then changes nothing.
    char32_t unwritable = 0;
    int unwritableCol = 0;
    int unwritableRow = 0;
    int changedCells = 0;
    bool Refused() const { return unwritable != 0; }
    int ChangedCells() const { return changedCells; }
};

// Every data row's cells in the rule's columns. Costs a byte scan per cell, and decoding and
// matching only for the cells MayMatch lets through.
ReplacePlan PlanReplaceAll(const EntryTable& table, const ReplaceRule& rule);
// One cell.
ReplacePlan PlanReplaceCell(const EntryTable& table, const ReplaceRule& rule, int col, int row);
// Writes the plan's cells (none when it is refused); the caller makes that one step.
void ApplyReplace(EntryTable& table, const ReplacePlan& plan);
// PlanReplaceAll and ApplyReplace in one pass, writing each cell as it is planned: the plan
// returned holds no texts. A replacement the encoding cannot hold is refused before any cell
// is written, as PlanReplaceAll refuses it.
ReplacePlan ReplaceAll(EntryTable& table, const ReplaceRule& rule);

// The first cell with a match, going on from (col, row) in reading order over the rule's
// columns (that cell itself only when `includeStart`) and wrapping round once, as Najít does.
std::optional<std::pair<int, int>> FindMatchingCell(const EntryTable& table,
                                                    const ReplaceRule& rule, int col, int row,
                                                    bool includeStart);

}  // namespace lomtrak
