/*
 * Finds and replaces text in the table's cells, either directly on their bytes or on decoded
 * characters with a byte offset for each. A rule's replacement is parsed once, then each cell goes
 * through the matcher and its result is built from the replacement's pieces and the cell's own
 * bytes, so that whatever lies outside a match is kept exactly, even bytes that are no character.
 * The plan functions only collect changes, for ApplyReplace to write later, while ReplaceAll
 * writes as it goes. A replacement the list's encoding cannot hold refuses the whole job once some
 * cell matches.
 */
#include "core/text_replace.h"

#include <algorithm>
#include <functional>

#include "core/ascii.h"
#include "core/cp1250.h"

namespace lomtrak {

namespace {

// Marks a byte that does not decode, so that it still takes one place in the text: a stray 0xFF in
// UTF-8 becomes 0xF7FF. Encode refuses the whole range.
constexpr char32_t kNoCharacter = 0xF700;  // + the byte

// The length of the UTF-8 sequence at `at` and its character, or 0 when it is broken.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t size;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // The lead byte gives the length, the first bits and the smallest character that needs
        // this length. 0xC0 and 0xC1 are left out because they could only begin overlong forms.
        size = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + size > bytes.size()) return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 would give 0, below 0x800), values past the last code point
    // and surrogates. `c` is already overwritten by then, so the caller has to set it again after
    // a 0.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return size;
}

// Appends `c` in the list's encoding; false when the encoding has no place for it.
bool Encode(char32_t c, TextEncoding encoding, std::string& out) {
    // A placeholder has no character to write. As with every other refusal here, nothing has been
    // added to `out` when false comes back.
    if (c >= kNoCharacter && c <= kNoCharacter + 0xFF) return false;
    if (encoding == TextEncoding::kCp1250) {
        const std::optional<char> byte = CodePointToCp1250(c);
        if (!byte) return false;
        out.push_back(*byte);
        return true;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        return false;
    }
    return true;
}

// The replacement taken apart once per replace: its literal pieces in the list's encoding, and
// the groups between them.
struct Piece {
    std::string bytes;
    // -1 for a literal piece, 0 for the whole match, 1 to 9 for a group of the pattern.
    int group = -1;
};

struct Replacement {
    std::vector<Piece> pieces;
    // The first character of the replacement that the encoding cannot hold, or 0 when all of them
    // fit.
    char32_t unwritable = 0;
};

// Splits the replacement at its group references: with groups on, a\1b becomes the literal a,
// group 1 and the literal b. A reference is one digit long, so \12 is group 1 followed by a
// literal 2. A backslash at the end, or before anything but a digit or another backslash, stays as
// it is.
Replacement Parse(const ReplaceRule& rule, TextEncoding encoding) {
    Replacement parsed;
    const std::u32string& text = rule.replacement;
    Piece literal;
    const auto add = [&](char32_t c) {
        if (!Encode(c, encoding, literal.bytes) && parsed.unwritable == 0) parsed.unwritable = c;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (rule.groups && text[i] == U'\\' && i + 1 < text.size()) {
            const char32_t next = text[i + 1];
            if (next >= U'0' && next <= U'9') {
                // The literal gathered so far has to go in before the group to keep the order; the
                // exchange leaves it empty for what follows.
                if (!literal.bytes.empty()) parsed.pieces.push_back(std::exchange(literal, {}));
                parsed.pieces.push_back({std::string(), static_cast<int>(next - U'0')});
                ++i;
                continue;
            }
            if (next == U'\\') {
                add(U'\\');
                // Skips the second backslash too, so that in \\1 the 1 is plain text and not a
                // group.
                ++i;
                continue;
            }
        }
        add(text[i]);
    }
    if (!literal.bytes.empty()) parsed.pieces.push_back(std::move(literal));
    return parsed;
}

// Replaces in one cell into `out`; returns the occurrences (`out` is meaningful when any).
// `decoded` is room for the cell's characters, kept from cell to cell.
int ReplaceInCell(std::string_view bytes, TextEncoding encoding, const ReplaceRule& rule,
                  const Replacement& replacement, DecodedText& decoded, std::string& out) {
    out.clear();
    int occurrences = 0;
    const auto expandBytes = [&](std::string_view match, auto&& group) {
        for (const Piece& piece : replacement.pieces) {
            if (piece.group < 0) {
                out += piece.bytes;
            } else if (piece.group == 0) {
                out += match;
            } else {
                out += group(piece.group);
            }
        }
    };
    if (rule.matcher->FindsBytes()) {
        // A byte search yields only the match's bounds, so \1 to \9 insert nothing here while \0
        // still inserts the match.
        const auto noGroup = [](int) { return std::string_view(); };
        std::size_t copied = 0;
        for (std::size_t from = 0;;) {
            const auto match = rule.matcher->FindInBytes(bytes, from);
            if (!match) break;
            const auto [begin, end] = *match;
            // For a whole-cell rule, a match that leaves any byte uncovered ends the search; if it
            // is the first one, the cell counts as not matching.
            if (rule.wholeCell && (begin != 0 || end != bytes.size())) break;
            ++occurrences;
            out.append(bytes.substr(copied, begin - copied));
            expandBytes(bytes.substr(begin, end - begin), noGroup);
            copied = end;
            // After an empty match the search moves on by one byte, as it would otherwise find the
            // same place forever.
            from = end > begin ? end : end + 1;
            if (from > bytes.size()) break;
        }
        if (occurrences > 0) out.append(bytes.substr(copied));
        return occurrences;
    }
    DecodeInto(bytes, encoding, decoded);
    const std::u32string_view chars = decoded.chars;
    const auto span = [&](std::size_t begin, std::size_t end) {
        // Turns character positions into the cell's own bytes. `offsets` has one entry more than
        // `chars`, so `end` may be the position after the last character.
        return bytes.substr(decoded.offsets[begin], decoded.offsets[end] - decoded.offsets[begin]);
    };
    const auto expand = [&](const TextMatch& match) {
        expandBytes(span(match.begin, match.end), [&](int group) {
            // groups[0] is group 1. A number the pattern does not have, and a group that took no
            // part in the match (begin is npos), both insert nothing.
            if (static_cast<std::size_t>(group) > match.groups.size()) return std::string_view();
            const auto [begin, end] = match.groups[static_cast<std::size_t>(group - 1)];
            return begin == std::u32string::npos ? std::string_view() : span(begin, end);
        });
    };
    if (rule.wholeCell) {
        if (const std::optional<TextMatch> match = rule.matcher->MatchWhole(chars)) {
            expand(*match);
            return 1;
        }
        return 0;
    }
    std::size_t copied = 0;
    // `from` may equal the length, so that an empty match at the very end is found too. A pattern
    // that matches empty everywhere, replaced by "-", turns "ab" into "-a-b-": each round first
    // copies the characters between the last match and this one.
    for (std::size_t from = 0; from <= chars.size();) {
        const std::optional<TextMatch> match = rule.matcher->Find(chars, from);
        if (!match) break;
        ++occurrences;
        out.append(span(copied, match->begin));
        expand(*match);
        copied = match->end;
        // An empty match lets the next search begin a character further on.
        from = match->end > match->begin ? match->end : match->end + 1;
    }
    if (occurrences > 0) out.append(span(copied, chars.size()));
    return occurrences;
}

bool Matches(std::string_view bytes, TextEncoding encoding, const ReplaceRule& rule) {
    if (rule.matcher->FindsBytes()) {
        const auto match = rule.matcher->FindInBytes(bytes, 0);
        return match && (!rule.wholeCell || (match->first == 0 && match->second == bytes.size()));
    }
    // A cheap look at the bytes spares most cells the decoding; only a false answer settles
    // anything.
    if (!rule.matcher->MayMatch(bytes)) return false;
    const DecodedText decoded = DecodeCell(bytes, encoding);
    return rule.wholeCell ? rule.matcher->MatchWhole(decoded.chars).has_value()
                          : rule.matcher->Find(decoded.chars, 0).has_value();
}

// A column outside the four text fields means all of them. The list has to stay in ascending
// order, because FindMatchingCell uses a binary search on it.
std::vector<int> ColumnsOf(const ReplaceRule& rule) {
    if (rule.column >= kName && rule.column <= kFormat) return {rule.column};
    return {kName, kPath, kCam, kFormat};
}

// Adds what replacing in one cell gives to `plan`; false when the plan is refused.
// `decoded` is room for the cell's characters, kept from cell to cell.
bool PlanCell(const EntryTable& table, const ReplaceRule& rule, const Replacement& replacement,
              int col, int row, ReplacePlan& plan, DecodedText& decoded) {
    const std::string_view bytes = table.Cell(col, row);
    if (!rule.matcher->FindsBytes() && !rule.matcher->MayMatch(bytes)) return true;
    std::string text;
    const int occurrences =
        ReplaceInCell(bytes, table.Encoding().Text(), rule, replacement, decoded, text);
    if (occurrences == 0) return true;
    // Asked only after a match, so an unwritable character does no harm while no cell would
    // receive it. The changes gathered so far are dropped, which leaves a refused plan with
    // nothing but the character and the cell.
    if (replacement.unwritable != 0) {
        plan = ReplacePlan();
        plan.unwritable = replacement.unwritable;
        plan.unwritableCol = col;
        plan.unwritableRow = row;
        return false;
    }
    plan.occurrences += occurrences;
    // Replacing a text with itself still counts as an occurrence, but the cell is not listed as
    // changed.
    if (text != bytes) {
        plan.changes.push_back({col, row, std::move(text)});
        ++plan.changedCells;
    }
    return true;
}

}  // namespace

DecodedText DecodeCell(std::string_view bytes, TextEncoding encoding) {
    DecodedText decoded;
    DecodeInto(bytes, encoding, decoded);
    return decoded;
}

// Fills `chars` and `offsets` side by side: the UTF-8 bytes 61 C4 8D 62 give three characters and
// the offsets 0, 1, 3, 4. The vectors are emptied first, so one object can serve many cells.
void DecodeInto(std::string_view bytes, TextEncoding encoding, DecodedText& decoded) {
    decoded.chars.clear();
    decoded.offsets.clear();
    for (std::size_t at = 0; at < bytes.size();) {
        decoded.offsets.push_back(static_cast<std::uint32_t>(at));
        char32_t c = 0;
        std::size_t size = 1;
        if (encoding == TextEncoding::kCp1250) {
            const std::optional<char32_t> known = Cp1250ToCodePoint(bytes[at]);
            c = known ? *known : kNoCharacter + static_cast<unsigned char>(bytes[at]);
        } else {
            size = DecodeUtf8(bytes, at, c);
            if (size == 0) {
                // Only the first byte of a broken sequence is taken, so decoding picks up again at
                // the very next byte.
                size = 1;
                c = kNoCharacter + static_cast<unsigned char>(bytes[at]);
            }
        }
        decoded.chars.push_back(c);
        at += size;
    }
    // The closing offset gives the last character its end; an empty cell has this entry alone.
    decoded.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
}

// Maps one capital to one small letter, never to several, so folding does not change a text's
// length or its positions. Characters outside these Latin, Greek and Cyrillic ranges come back
// unchanged.
char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Capitals are even here and the small letter follows, as 0x10C and 0x10D; from 0x139 to 0x148
    // and from 0x179 on they are odd, as 0x17D and 0x17E. 0x130 is left out because adding 1 would
    // make it equal to 0x131, a different letter.
    if (c >= 0x100 && c <= 0x137 && c != 0x130 && c % 2 == 0) return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

PlainMatcher::PlainMatcher(std::u32string text, bool matchCase)
    : text_(std::move(text)), matchCase_(matchCase) {
    // Only an ASCII needle gets a byte form, since its characters are the same single bytes in
    // both encodings.
    ascii_ = std::all_of(text_.begin(), text_.end(), [](char32_t c) { return c < 0x80; });
    if (ascii_) {
        for (const char32_t c : text_) {
            const char byte = static_cast<char>(c);
            bytes_.push_back(matchCase_ ? byte : FoldAscii(byte));
        }
    }
    if (ascii_ && !matchCase_) {
        // How far the window may move for each byte seen at its end. For "abc" that is 2 for a, 1
        // for b and 3 for the rest. The needle's last byte gets no entry of its own, as its shift
        // would be 0 and the search would stand still. A repeated byte keeps its smallest shift,
        // so no match is jumped over.
        skip_.fill(bytes_.size());
        for (std::size_t k = 0; k + 1 < bytes_.size(); ++k) {
            const std::size_t shift = bytes_.size() - 1 - k;
            skip_[static_cast<unsigned char>(bytes_[k])] = shift;
            // The search looks up the cell's byte unfolded, so the capital needs the same shift.
            skip_[static_cast<unsigned char>(ToUpperAscii(bytes_[k]))] = shift;
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>> PlainMatcher::FindInBytes(
    std::string_view bytes, std::size_t from) const {
    // The order of the tests matters: `from` is checked before the subtraction, which would wrap
    // round otherwise, and the last test keeps `last` below from going negative.
    if (!FindsBytes() || from > bytes.size() || bytes.size() - from < bytes_.size()) {
        return std::nullopt;
    }
    std::size_t at = std::string_view::npos;
    if (matchCase_) {
        at = bytes.find(bytes_, from);
    } else {
        // Horspool's search: the last byte of each window tells how far the needle can move,
        // so most bytes of a cell are never looked at.
        const char* const data = bytes.data();
        const std::size_t n = bytes_.size();
        const std::size_t last = bytes.size() - n;
        // Looking for "abc" in "xxBCabc": at 0 the window ends in B, which moves it by 1; at 1 it
        // ends in C but x is not a, and C moves it by 3; at 4 it matches.
        for (std::size_t i = from; i <= last;) {
            const char tail = data[i + n - 1];
            if (FoldAscii(tail) == bytes_[n - 1]) {
                std::size_t k = 0;
                while (k + 1 < n && FoldAscii(data[i + k]) == bytes_[k]) ++k;
                // The last byte was compared before the loop, so n - 1 equal bytes in front of it
                // complete the match.
                if (k + 1 == n) {
                    at = i;
                    break;
                }
            }
            i += skip_[static_cast<unsigned char>(tail)];
        }
    }
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair(at, at + bytes_.size());
}

// An empty needle finds nothing. The match is as long as the needle because characters are
// compared one to one, whether case counts or not.
std::optional<TextMatch> PlainMatcher::Find(std::u32string_view text, std::size_t from) const {
    if (text_.empty() || from > text.size()) return std::nullopt;
    const auto equal = [this](char32_t a, char32_t b) { return Equal(a, b); };
    const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                 text_.begin(), text_.end(), equal);
    if (hit == text.end()) return std::nullopt;
    TextMatch match;
    match.begin = static_cast<std::size_t>(hit - text.begin());
    match.end = match.begin + text_.size();
    return match;
}

std::optional<TextMatch> PlainMatcher::MatchWhole(std::u32string_view text) const {
    if (text_.empty() || text.size() != text_.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!Equal(text[i], text_[i])) return std::nullopt;
    }
    return TextMatch{0, text.size(), {}};
}

// False rules a match out without decoding; true for a needle with other characters only means
// that the cell has to be decoded to know.
bool PlainMatcher::MayMatch(std::string_view bytes) const {
    if (!ascii_ || text_.empty()) return true;
    // ASCII letters fold only into ASCII, and no other character folds into ASCII; in both
    // encodings an ASCII character is its one byte.
    const auto equal = [this](char a, char32_t b) {
        return matchCase_
                   ? static_cast<char32_t>(static_cast<unsigned char>(a)) == b
                   : static_cast<char32_t>(static_cast<unsigned char>(FoldAscii(a))) == FoldCase(b);
    };
    return std::search(bytes.begin(), bytes.end(), text_.begin(), text_.end(), equal) !=
           bytes.end();
}

// Goes through the data rows in reading order and leaves the table alone. It stops at the first
// refusal, so the plan names the first matching cell.
ReplacePlan PlanReplaceAll(const EntryTable& table, const ReplaceRule& rule) {
    ReplacePlan plan;
    const Replacement replacement = Parse(rule, table.Encoding().Text());
    const std::vector<int> columns = ColumnsOf(rule);
    DecodedText decoded;
    for (int row = 1; row < table.RowCount(); ++row) {
        for (const int col : columns) {
            if (!PlanCell(table, rule, replacement, col, row, plan, decoded)) return plan;
        }
    }
    return plan;
}

ReplacePlan PlanReplaceCell(const EntryTable& table, const ReplaceRule& rule, int col, int row) {
    ReplacePlan plan;
    const std::vector<int> columns = ColumnsOf(rule);
    // A row that is not a data row, or a column the rule does not cover, gives an empty plan and
    // not a refused one.
    if (!table.IsDataRow(row) || std::find(columns.begin(), columns.end(), col) == columns.end()) {
        return plan;
    }
    DecodedText decoded;
    PlanCell(table, rule, Parse(rule, table.Encoding().Text()), col, row, plan, decoded);
    return plan;
}

// Writes each cell at once instead of holding all the new texts, so the returned plan has its
// counts but no `changes`.
ReplacePlan ReplaceAll(EntryTable& table, const ReplaceRule& rule) {
    const Replacement replacement = Parse(rule, table.Encoding().Text());
    // The planning pass writes nothing: it comes back refused at the first match, or empty when
    // there is none.
    if (replacement.unwritable != 0) return PlanReplaceAll(table, rule);
    ReplacePlan done;
    const std::vector<int> columns = ColumnsOf(rule);
    DecodedText decoded;
    std::string text;
    for (int row = 1; row < table.RowCount(); ++row) {
        for (const int col : columns) {
            const std::string_view bytes = table.Cell(col, row);
            if (!rule.matcher->FindsBytes() && !rule.matcher->MayMatch(bytes)) continue;
            const int occurrences =
                ReplaceInCell(bytes, table.Encoding().Text(), rule, replacement, decoded, text);
            if (occurrences == 0) continue;
            done.occurrences += occurrences;
            // Compared before SetCell, because `bytes` views the cell's old text.
            if (text != bytes) {
                table.SetCell(col, row, text);
                ++done.changedCells;
            }
        }
    }
    return done;
}

// The changes name cells by column and row, so the table's rows must not have moved since the plan
// was made.
void ApplyReplace(EntryTable& table, const ReplacePlan& plan) {
    if (plan.Refused()) return;
    for (const CellChange& change : plan.changes)
        table.SetCell(change.col, change.row, change.text);
}

// Searches forward from the start and wraps round the end. Cells are numbered row by row over the
// rule's columns: with four columns and three data rows, the last cell is 11 and the next step
// gives 12 % 12 = 0, the first field of row 1.
std::optional<std::pair<int, int>> FindMatchingCell(const EntryTable& table,
                                                    const ReplaceRule& rule, int col, int row,
                                                    bool includeStart) {
    // Without data rows the clamp below would have its bounds reversed and the modulo would divide
    // by zero.
    if (!table.HasDataRows()) return std::nullopt;
    const std::vector<int> columns = ColumnsOf(rule);
    const auto width = static_cast<long>(columns.size());
    const long cells = width * (table.RowCount() - 1);
    row = std::clamp(row, 1, table.RowCount() - 1);
    // The start's place in reading order; a column outside the rule's starts at the next one.
    const auto place = std::lower_bound(columns.begin(), columns.end(), col);
    // The start is then a cell the caller was not on, so it has to be looked at as well. Past the
    // last column it is the first cell of the next row.
    if (place == columns.end() || *place != col) includeStart = true;
    const long start = (row - 1) * width + (place - columns.begin());
    // Without the start, steps 1 to `cells` come back to it last, so a lone match is found again.
    // With it, steps 0 to `cells` - 1 already cover every cell once, hence the break.
    for (long step = includeStart ? 0 : 1; step <= cells; ++step) {
        if (includeStart && step == cells) break;
        const long at = (start + step) % cells;
        const int r = static_cast<int>(at / width) + 1;
        const int c = columns[static_cast<std::size_t>(at % width)];
        if (Matches(table.Cell(c, r), table.Encoding().Text(), rule)) return std::pair(c, r);
    }
    return std::nullopt;
}

}  // namespace lomtrak
