/*
 * Tests searching and replacing in the cells of an EntryTable. A ReplaceRule joins a matcher, a
 * replacement and optional limits; PlanReplaceAll turns it into a plan that ApplyReplace writes,
 * while ReplaceAll does the work in one pass, and the case table demands the same result from
 * both. Matchers work on characters but cells hold bytes in the table's encoding, so the cases
 * cover CP1250 and UTF-8. A rule only points to its matcher, which must therefore outlive it. The
 * remaining tests cover counting, refusal, the order of the search, case folding and the search in
 * raw bytes.
 */
#include "core/text_replace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lomtrak {
namespace {

// A list of one entry in the given text encoding, with its cells.
EntryTable TableOf(bool utf8, std::vector<std::string> fields) {
    EntryTable table;
    // The encoding is obtained by detecting a bare UTF-8 byte order mark. A table left alone takes
    // its cells as CP1250.
    if (utf8) table.SetEncoding(DetectEncoding("\xEF\xBB\xBF"));
    // Pads missing fields with empty strings, so that the index below is valid for all four
    // columns.
    fields.resize(4);
    for (int col = kName; col <= kFormat; ++col) {
        table.SetCell(col, 1, fields[static_cast<std::size_t>(col - kName)]);
    }
    return table;
}

// Finds "ab" and captures "a" and "b" as groups 1 and 2, as a regular expression "(a)(b)"
// would: enough to try the replacement's references without a regular expression engine.
struct TwoGroups : TextMatcher {
    std::optional<TextMatch> Find(std::u32string_view text, std::size_t from) const override {
        const std::size_t at = text.find(U"ab", from);
        if (at == std::u32string_view::npos) return std::nullopt;
        // Group ranges are half-open and count from the start of the text, not of the match: in
        // "xaby" the match is 1 to 3, group 1 is 1 to 2 and group 2 is 2 to 3.
        return TextMatch{at, at + 2, {{at, at + 1}, {at + 1, at + 2}}};
    }
    std::optional<TextMatch> MatchWhole(std::u32string_view text) const override {
        // Once the text is known to be exactly "ab", Find cannot fail and supplies the groups.
        if (text != U"ab") return std::nullopt;
        return Find(text, 0);
    }
};

// With `groups` set the test uses TwoGroups, which looks for "ab" whatever `find` and `matchCase`
// say. `name` goes into the test's name, so it is limited to letters, digits and underscores.
struct Case {
    const char* name;
    bool utf8;
    std::string cell;  // the name cell, in the list's encoding
    std::u32string find;
    std::u32string by;
    bool matchCase = false;
    bool wholeCell = false;
    bool groups = false;
    std::string expected;  // "" with `occurrences` 0: no match
    int occurrences = 1;
};

class ReplaceCellTest : public testing::TestWithParam<Case> {};

TEST_P(ReplaceCellTest, GivesTheCell) {
    const Case& c = GetParam();
    EntryTable table = TableOf(c.utf8, {c.cell, "other"});
    const PlainMatcher plain(c.find, c.matchCase);
    const TwoGroups twoGroups;
    ReplaceRule rule;
    // The two matchers have unrelated pointer types, so one arm needs the cast to the common base
    // for the conditional to compile.
    rule.matcher = c.groups ? static_cast<const TextMatcher*>(&twoGroups) : &plain;
    rule.replacement = c.by;
    rule.groups = c.groups;
    rule.wholeCell = c.wholeCell;
    // Planned and then written, or written in one pass: the same.
    EntryTable inOnePass = table;
    const ReplacePlan plan = PlanReplaceAll(table, rule);
    ASSERT_FALSE(plan.Refused());
    EXPECT_EQ(plan.occurrences, c.occurrences);
    // The plan was made from this very table, and nothing may change the table in between. The
    // copy for the single pass was taken earlier, so it still holds the original cells.
    ApplyReplace(table, plan);
    const ReplacePlan done = ReplaceAll(inOnePass, rule);
    EXPECT_EQ(done.occurrences, c.occurrences);
    EXPECT_EQ(done.ChangedCells(), plan.ChangedCells());
    for (const EntryTable* result : {&table, &inOnePass}) {
        EXPECT_EQ(result->Cell(kName, 1), c.occurrences > 0 ? c.expected : c.cell);
        // The rule sets no column, so this cell is searched too. It has to stay, which requires
        // that no case looks for text contained in "other".
        EXPECT_EQ(result->Cell(kPath, 1), "other");
    }
}

// In groups_in_any_order the match "ab" in "xaby" is replaced by group 2, group 1 and the whole
// match inside brackets, b + a + ab, giving "x[baab]y". In backslash_and_missing_group the
// replacement is read in three steps: a doubled backslash gives one, the reference to group 7
// gives nothing, and \q is no reference and stays, so a backslash and \q remain. Broken bytes are
// kept around a match: C5 a FF becomes C5 C4 8D FF.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReplaceCellTest,
    testing::Values(
        Case{"every_occurrence", false, "a-a-a", U"a", U"bb", false, false, false, "bb-bb-bb", 3},
        Case{"czech_letters_fold_in_cp1250", false,
             "Kamera \x8A"
             "KODA",
             U"\u0161koda", U"X", false, false, false, "Kamera X"},
        Case{"czech_letters_fold_in_utf8", true, "Kamera \xC5\xA0KODA", U"\u0161koda", U"X", false,
             false, false, "Kamera X"},
        Case{"long_czech_letters_fold", true, "\xC5\xAE\xC4\x8C\xC5\x87", U"\u016F\u010D\u0148",
             U"u", false, false, false, "u"},
        Case{"case_kept_apart_when_asked", true, "\xC5\xA0koda \xC5\xA1koda", U"\u0161koda", U"X",
             true, false, false, "\xC5\xA0koda X"},
        Case{"ascii_case_kept_apart", false, "Host host", U"host", U"h", true, false, false,
             "Host h"},
        Case{"whole_cell_only", false, "abc", U"ab", U"X", false, true, false, "", 0},
        Case{"whole_cell_folds", false, "AB", U"ab", U"X", false, true, false, "X"},
        Case{"replacement_in_cp1250", false, "x", U"x", U"\u017Elu\u0165ou\u010Dk\u00FD", false,
             false, false, "\x9Elu\x9Dou\xE8k\xFD"},
        Case{"bytes_that_are_no_character_stay", false,
             "\x81"
             "a\x81",
             U"a", U"b", false, false, false,
             "\x81"
             "b\x81"},
        Case{"broken_utf8_stays", true,
             "\xC5"
             "a\xFF",
             U"a", U"\u010D", false, false, false, "\xC5\xC4\x8D\xFF"},
        Case{"nothing_found", false, "abc", U"zz", U"X", false, false, false, "", 0},
        Case{"empty_text_finds_nothing", false, "abc", U"", U"X", false, false, false, "", 0},
        Case{"groups_in_any_order", false, "xaby", U"", U"[\\2\\1\\0]", false, false, true,
             "x[baab]y"},
        Case{"backslash_and_missing_group", false, "ab", U"", U"\\\\\\7\\q", false, false, true,
             "\\\\q"},
        Case{"plain_replacement_takes_backslashes_as_they_are", false, "ab", U"ab", U"\\1", false,
             false, false, "\\1"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ReplaceTest, CountsOccurrencesAndChangedCellsApart) {
    EntryTable table = TableOf(false, {"ab", "xx", "ab ab", "c"});
    const PlainMatcher matcher(U"ab", true);
    ReplaceRule rule;
    rule.matcher = &matcher;
    rule.replacement = U"ab";  // found, but no cell changes
    // One occurrence in the first cell and two in the third.
    EXPECT_EQ(PlanReplaceAll(table, rule).occurrences, 3);
    EXPECT_EQ(PlanReplaceAll(table, rule).ChangedCells(), 0);
    rule.replacement = U"AB";
    // Limits the replace to one column: its two occurrences lie in a single cell and make one
    // change.
    rule.column = kCam;
    const ReplacePlan plan = PlanReplaceAll(table, rule);
    EXPECT_EQ(plan.occurrences, 2);
    ASSERT_EQ(plan.ChangedCells(), 1);
    EXPECT_EQ(plan.changes[0].col, kCam);
    EXPECT_EQ(plan.changes[0].text, "AB AB");
}

// A character the list cannot hold refuses the whole replace, naming the first cell it would
// have gone into, and changes nothing; a UTF-8 list takes it.
TEST(ReplaceTest, RefusesWhatTheEncodingCannotHold) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "CP1250");
        EntryTable table;
        if (utf8) table.SetEncoding(DetectEncoding("\xEF\xBB\xBF"));
        table.SetRowCount(4);
        // Row 1 has no match, so the first cell the character would go into is kCam in row 2. Row
        // 3 matches as well, which makes two changed cells in the UTF-8 list.
        table.SetCell(kPath, 1, "none");
        table.SetCell(kCam, 2, "1");
        table.SetCell(kPath, 3, "cam1");
        const PlainMatcher matcher(U"1", false);
        ReplaceRule rule;
        rule.matcher = &matcher;
        rule.replacement = U"\u0416";  // Ж
        const ReplacePlan plan = PlanReplaceAll(table, rule);
        EXPECT_EQ(plan.Refused(), !utf8);
        if (!utf8) {
            EXPECT_EQ(static_cast<unsigned>(plan.unwritable), 0x416u);
            EXPECT_EQ(plan.unwritableRow, 2);
            EXPECT_EQ(plan.unwritableCol, kCam);
            EXPECT_TRUE(plan.changes.empty());
            // A refused plan carries no changes, so applying it writes nothing. The cell is
            // checked after ReplaceAll too, so one check covers both routes.
            ApplyReplace(table, plan);
            EXPECT_TRUE(ReplaceAll(table, rule).Refused());
            EXPECT_EQ(table.Cell(kCam, 2), "1");
        } else {
            EXPECT_EQ(plan.ChangedCells(), 2);
        }
    }
}

TEST(ReplaceTest, FindsTheNextMatchingCellInReadingOrderAndWraps) {
    EntryTable table;
    table.SetRowCount(4);
    table.SetCell(kPath, 1, "x");
    table.SetCell(kName, 3, "x");
    table.SetCell(kFormat, 3, "x");
    const PlainMatcher matcher(U"x", true);
    ReplaceRule rule;
    rule.matcher = &matcher;
    using Cell = std::optional<std::pair<int, int>>;
    // Cells are given as column, then row. The last argument tells whether the starting cell
    // itself may be the answer: with true the search stays at kPath in row 1, with false it goes
    // on to row 3.
    EXPECT_EQ(FindMatchingCell(table, rule, kPath, 1, true), Cell({kPath, 1}));
    EXPECT_EQ(FindMatchingCell(table, rule, kPath, 1, false), Cell({kName, 3}));
    EXPECT_EQ(FindMatchingCell(table, rule, kName, 3, false), Cell({kFormat, 3}));
    // From the last match the search wraps to the first one, in row 1.
    EXPECT_EQ(FindMatchingCell(table, rule, kFormat, 3, false), Cell({kPath, 1}));
    rule.column = kFormat;
    EXPECT_EQ(FindMatchingCell(table, rule, kName, 1, false), Cell({kFormat, 3}));
    // The wrap runs full circle: when the starting cell is the only match, it is found again even
    // though the search began after it.
    EXPECT_EQ(FindMatchingCell(table, rule, kFormat, 3, false), Cell({kFormat, 3}));
    table.SetCell(kFormat, 3, "y");
    // The column limit still holds, so the x in kPath and the one in kName do not count and
    // nothing is found.
    EXPECT_EQ(FindMatchingCell(table, rule, kName, 1, true), std::nullopt);
}

TEST(ReplaceTest, FoldsLettersOfEveryCaseAlike) {
    // No single distance links the two cases: A to a is 32 up, U+010C to U+010D is 1 up, and
    // U+0178 to U+00FF is 121 down. Nor does parity tell them apart, as U+010C is an even capital
    // and U+0147 an odd one.
    const std::pair<char32_t, char32_t> pairs[] = {
        {U'A', U'a'},           {U'Z', U'z'},           {U'\u00C1', U'\u00E1'},
        {U'\u010C', U'\u010D'}, {U'\u010E', U'\u010F'}, {U'\u00C9', U'\u00E9'},
        {U'\u011A', U'\u011B'}, {U'\u00CD', U'\u00ED'}, {U'\u0147', U'\u0148'},
        {U'\u00D3', U'\u00F3'}, {U'\u0158', U'\u0159'}, {U'\u0160', U'\u0161'},
        {U'\u0164', U'\u0165'}, {U'\u00DA', U'\u00FA'}, {U'\u016E', U'\u016F'},
        {U'\u00DD', U'\u00FD'}, {U'\u017D', U'\u017E'}, {U'\u013D', U'\u013E'},
        {U'\u0141', U'\u0142'}, {U'\u0416', U'\u0436'}, {U'\u0178', U'\u00FF'}};
    for (const auto& [upper, lower] : pairs) {
        SCOPED_TRACE(static_cast<unsigned>(upper));
        EXPECT_EQ(static_cast<unsigned>(FoldCase(upper)), static_cast<unsigned>(lower));
        // Folding a small letter must leave it alone, so that text folded twice stays the same.
        EXPECT_EQ(static_cast<unsigned>(FoldCase(lower)), static_cast<unsigned>(lower));
    }
    // Nothing outside ASCII folds into it, which lets a replace skip cells by their bytes.
    for (char32_t c = 0x80; c < 0x500; ++c)
        EXPECT_GE(FoldCase(c), 0x80u) << static_cast<unsigned>(c);
}

}  // namespace
// The search in a cell's bytes skips ahead by the window's last byte; it must find exactly the
// first match that a search through the characters finds, from any start, in either case.
TEST(ReplaceTest, SearchInBytesFindsWhatTheCharacterSearchFinds) {
    // The fixed seed and the plain modulo give the same texts in every run, so a failure can be
    // repeated.
    std::mt19937 random(20261215);
    // So few characters make repeats and near matches frequent, and the two that are not letters
    // must match only themselves.
    const std::string letters = "aAbB.:";
    const auto text = [&](std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length; ++i) out += letters[random() % letters.size()];
        return out;
    };
    for (int round = 0; round < 20000; ++round) {
        // The needle has 1 to 4 characters and the haystack 0 to 23, so the haystack may be empty
        // or shorter than the needle.
        const std::string needle = text(1 + random() % 4);
        const std::string haystack = text(random() % 24);
        const bool matchCase = random() % 2 == 0;
        // The text is ASCII, so each byte becomes one character of the same value and positions in
        // bytes and in characters can be compared directly.
        const PlainMatcher matcher(std::u32string(needle.begin(), needle.end()), matchCase);
        ASSERT_TRUE(matcher.FindsBytes());
        const std::u32string chars(haystack.begin(), haystack.end());
        // The end of the haystack is a valid start too; nothing can be found there, as the needle
        // is never empty.
        for (std::size_t from = 0; from <= haystack.size(); ++from) {
            SCOPED_TRACE(needle + " in " + haystack + " from " + std::to_string(from) +
                         (matchCase ? ", case kept" : ", case folded"));
            const auto inBytes = matcher.FindInBytes(haystack, from);
            const auto inChars = matcher.Find(chars, from);
            // Both must agree before the positions are compared, since inChars is dereferenced on
            // the strength of inBytes.
            ASSERT_EQ(inBytes.has_value(), inChars.has_value());
            if (inBytes) {
                EXPECT_EQ(inBytes->first, inChars->begin);
                EXPECT_EQ(inBytes->second, inChars->end);
            }
        }
    }
}

}  // namespace lomtrak
