// The reference document on its own: reads, writes and removals by the rules of ini_file.h.
#include "tests/ini_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

using namespace std::string_literals;

using test::Fixture;

// Parses the current bytes anew, so the answer shows what a later reader of the file would get,
// not what the document holds in memory. The result is copied into a string because the temporary
// document ends with this statement. "<missing>" tells an absent key from an empty value.
std::string Reparsed(const IniDocument& ini, std::string_view section, std::string_view key) {
    return std::string(IniDocument(ini.Bytes()).Read(section, key, "<missing>"));
}

struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;  // nullopt: the key does not read
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsWindowsProfileFunctionsDo) {
    const ReadCase& c = GetParam();
    const IniDocument ini(Fixture(c.file));
    const auto value = ini.Find(c.section, c.key);
    // Fatal on purpose: once both sides agree on whether there is a value, *c.expected below
    // cannot be read from an empty optional.
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (value) {
        EXPECT_EQ(std::string(*value), *c.expected);
    }
}

// Each case name becomes part of a test name, so names must be unique and made of letters, digits
// or underscores. Expected values are raw bytes: \xE8 in "Kamera \xE8.1" is one byte, as the
// escape ends at the dot.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, IniReadTest,
    testing::Values(
        ReadCase{"SectionAndKeyIgnoreCase", "lowercase.ini", "MAIN", "1N", "a"},
        ReadCase{"LeadingZeroIsAnotherKey", "leading_zero.ini", "Main", "1N", std::nullopt},
        ReadCase{"LeadingZeroKeyItself", "leading_zero.ini", "Main", "01n", "a"},
        ReadCase{"BomIsNotPartOfFirstLine", "bom.ini", "Main", "1N", "x"},
        ReadCase{"BlanksAroundKeyAndValueTrimmed", "comments.ini", "Main", "1N", "Kamera \xE8.1"},
        ReadCase{"LfOnlyLineInCrLfFile", "comments.ini", "Main", "1C", "http://example.cz/a.jpg"},
        ReadCase{"CommentedKeyIsNoKey", "comments.ini", "Main", "2N", std::nullopt},
        ReadCase{"OtherSectionKeptApart", "comments.ini", "Other", "KEY", "value"},
        ReadCase{"OneOuterQuotePairRemoved", "quoted.ini", "Main", "1N", "  padded  "},
        ReadCase{"SingleQuotesRemoved", "quoted.ini", "Main", "2N", "single"},
        ReadCase{"MismatchedQuotesKept", "quoted.ini", "Main", "3N", "\"mixed'"},
        ReadCase{"OnlyOuterPairRemoved", "quoted.ini", "Main", "4N", "a\" \"b"},
        ReadCase{"EmptyQuotedValue", "quoted.ini", "Main", "5N", ""},
        ReadCase{"HeaderWithoutBracketIgnored", "bad_section.ini", "Main", "1N", "found"},
        ReadCase{"FirstDuplicateKeyWins", "duplicates.ini", "Main", "1N", "first"},
        ReadCase{"DuplicateSectionNotRead", "duplicates.ini", "Main", "2N", std::nullopt},
        ReadCase{"SameKeyInOtherSection", "duplicates.ini", "other", "1n", "other"},
        ReadCase{"LoneCrEndsLines", "cr_only.ini", "Main", "1C", "b"},
        ReadCase{"LastLineWithoutBreak", "no_final_break.ini", "Main", "1C", "p"},
        ReadCase{"MissingSection", "gap.ini", "Nothing", "1N", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The rules met in files that other programs wrote, on inline files: the lookup and the quick

TEST(IniDocumentTest, ParsingAloneChangesNoByte) {
    // The fixtures mix line breaks, a byte order mark, a missing last break, duplicates and
    // quotes. Those are the details lost if Bytes() rebuilt the text from parsed keys and values.
    for (const char* name : {"comments.ini", "bom.ini", "cr_only.ini", "no_final_break.ini",
                             "duplicates.ini", "quoted.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        const IniDocument ini(bytes);
        EXPECT_FALSE(ini.IsModified());
        EXPECT_EQ(ini.Bytes(), bytes);
    }
}

TEST(IniDocumentTest, ReplacingValueKeepsEveryOtherByte) {
    const std::string original = Fixture("comments.ini");
    IniDocument ini(original);
    // Section and key are given in another case than in the file. The write must find the existing
    // line and leave the file's own spelling of 1N alone.
    ini.Write("main", "1n", "Nov\xE1");
    ini.Write("Main", "1C", "b");
    std::string expected = original;
    // The 12 bytes are the 10 of the value and the two blanks after it, so a write replaces
    // trailing blanks too, while those around '=' stay. If the fixture no longer held this text,
    // find would give npos and replace would throw.
    expected.replace(expected.find("Kamera \xE8.1  "), 12, "Nov\xE1");
    // Only the 23 bytes of the address change. The line ends in a lone LF, which must not become
    // CR LF.
    expected.replace(expected.find("http://example.cz/a.jpg"), 23, "b");
    EXPECT_EQ(ini.Bytes(), expected);
}

TEST(IniDocumentTest, WritingValueItAlreadyReadsAsChangesNothing) {
    const std::string original = Fixture("quoted.ini");
    IniDocument ini(original);
    // The comparison is with the value as read, after the quotes are removed. So a line written as
    // 'single' keeps its quotes when "single" is written to it.
    ini.Write("Main", "1N", "  padded  ");
    ini.Write("Main", "2N", "single");
    EXPECT_FALSE(ini.IsModified());
    EXPECT_EQ(ini.Bytes(), original);
}

TEST(IniDocumentTest, NewKeyGoesAfterLastKeyOfItsSection) {
    IniDocument ini(Fixture("comments.ini"));
    ini.Write("Main", "1F", "hh:nn");
    // The fixture has "; 2N=commented out", which is no key, so this adds a new line after 1F
    // instead of bringing the comment to life. New lines go before the blank line that ends the
    // section and take CR LF, even though 1C ends in LF alone.
    ini.Write("Main", "2N", "second");
    ini.Write("Other", "more", "x");
    EXPECT_EQ(ini.Bytes(),
              "; list of cameras\r\n1N=before any section\r\n\r\n[Main]\r\n; 2N=commented out\r\n"
              "  1N = Kamera \xE8.1  \r\n1C=http://example.cz/a.jpg\n1T=cam1\r\n"
              "1F=hh:nn\r\n2N=second\r\n"
              "\r\n[Other]\r\nkey=value\r\nmore=x\r\n\r\n");
}

TEST(IniDocumentTest, NewSectionGoesAtEndAfterLineBreakIsAdded) {
    IniDocument ini(Fixture("no_final_break.ini"));
    // The last line, 1C=p, has no break. One must be added first, or the new key would run on as
    // part of that value. The section added next then starts on a line of its own.
    ini.Write("Main", "1T", "t");
    ini.Write("Extra", "k", "v");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n1C=p\r\n1T=t\r\n[Extra]\r\nk=v\r\n");
}

TEST(IniDocumentTest, EmptyFileGetsSectionWithCrLf) {
    IniDocument ini;
    ini.Write("Main", "1N", "a");
    // The first write made the section, so this one must find it and not add a second header. An
    // empty value still gives a line, "1C=", because the key has to exist.
    ini.Write("Main", "1C", "");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n1C=\r\n");
}

TEST(IniDocumentTest, BomIsKeptAndFirstSectionStillFound) {
    IniDocument ini(Fixture("bom.ini"));
    EXPECT_TRUE(ini.HasUtf8Bom());
    // 2N can only land under 1N if the header right after the three mark bytes is recognised.
    // Otherwise the write would add a second [Main] at the end.
    ini.Write("Main", "2N", "y");
    EXPECT_EQ(ini.Bytes(), "\xEF\xBB\xBF[Main]\r\n1N=x\r\n2N=y\r\n");
    EXPECT_FALSE(IniDocument(Fixture("gap.ini")).HasUtf8Bom());
}

TEST(IniDocumentTest, RemoveDropsKeyWithItsDuplicatesOnly) {
    IniDocument ini(Fixture("duplicates.ini"));
    // Both 1N lines of the first [Main] go. If only the first went, "second" would come to light
    // as the value. The key of the same name in [Other] and the later [MAIN] section stay.
    EXPECT_TRUE(ini.Remove("MAIN", "1n"));
    // False means that nothing was there to remove, whether the key is already gone, was never
    // there or its section is missing.
    EXPECT_FALSE(ini.Remove("Main", "1N"));
    EXPECT_FALSE(ini.Remove("Main", "9N"));
    EXPECT_FALSE(ini.Remove("Nowhere", "1N"));
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n[Other]\r\n1N=other\r\n[MAIN]\r\n2N=shadowed\r\n");
    EXPECT_EQ(Reparsed(ini, "Main", "1N"), "<missing>");
}

TEST(IniDocumentTest, RemovedKeyWrittenAgainComesBackOnce) {
    IniDocument ini(Fixture("gap.ini"));
    ini.Remove("Main", "2N");
    // The removed line's old place, between 1N and 4N, is not used again: the key is added at the
    // end of the section like a new one.
    ini.Write("Main", "2N", "again");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n4N=d\r\n2N=again\r\n");
}

TEST(IniDocumentTest, RefusesLineBreaksAndNulNamingTheKey) {
    const std::string original = Fixture("gap.ini");
    // The NUL case gives its length, since a string made from the bare literal would end at "a".
    // The last value would start a new section if it were written as it stands.
    for (std::string value : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3),
                              std::string("\r\n[Other]")}) {
        SCOPED_TRACE(testing::PrintToString(value));
        IniDocument ini(original);
        try {
            ini.Write("Main", "2C", value);
            // This failure does not end the test, so the checks below still tell whether the
            // refused write left a trace.
            ADD_FAILURE() << "no error";
        } catch (const IniValueError& e) {
            EXPECT_NE(std::string(e.what()).find("2C"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ini.IsModified());
        EXPECT_EQ(ini.Bytes(), original);
    }
}

TEST(IniDocumentTest, RefusesNamesTheFileCannotHold) {
    IniDocument ini;
    EXPECT_THROW(ini.Write("Main", "a=b", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", "[x", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", " k", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Ma]in", "k", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", "", "x"), std::invalid_argument);
    // Not even the [Main] header is there: names are checked before the document changes, so a
    // refused write leaves nothing half done.
    EXPECT_EQ(ini.Bytes(), "");
}

// Values that a naive writer would lose: each must read back exactly, whether written as a
// new key or over an existing one.
struct TrickyValue {
    const char* name;
    std::string value;
};

std::vector<TrickyValue> TrickyValues() {
    std::string high;
    // The counter is an int because a char type could not pass 0xFF to end the loop. The string
    // gets the 128 bytes from 0x80 to 0xFF in order.
    for (int c = 0x80; c <= 0xFF; ++c) high.push_back(static_cast<char>(c));
    return {
        {"Empty", ""},
        {"LeadingBlank", " a"},
        {"TrailingBlank", "a "},
        {"OnlyBlank", " "},
        {"Tabs", "\ta\t"},
        {"DoubleQuoted", "\"q\""},
        {"SingleQuoted", "'q'"},
        {"TwoQuotes", "\"\""},
        {"OneQuote", "\""},
        {"QuotesAndBlanks", " \"x\" "},
        {"LeadingQuoteOnly", "\"abc"},
        {"MixedQuotes", "\"a'"},
        {"Equals", "a=b=c"},
        {"OnlyEquals", "="},
        {"Semicolon", ";not a comment"},
        {"Bracket", "[Main]"},
        {"Hash", "# x"},
        {"HighBytes", high},
        {"NoBreakSpaceAtEnds", "\xA0x\xA0"},
        {"Long", std::string(5000, 'x') + "end"},
    };
}

class IniRoundTripTest : public testing::TestWithParam<TrickyValue> {};

TEST_P(IniRoundTripTest, ValueReadsBackExactly) {
    const std::string& value = GetParam().value;

    // Writing to an empty document creates the section and the key, while the second half replaces
    // a value in a file with comments and neighbours. Both ways must quote what would otherwise be
    // trimmed or unquoted on reading, such as " a" or "'q'".
    IniDocument fresh;
    fresh.Write("Main", "1N", value);
    EXPECT_EQ(Reparsed(fresh, "Main", "1N"), value);

    IniDocument existing(Fixture("comments.ini"));
    existing.Write("Main", "1N", value);
    // Read before parsing again, so that the document's own view after a write is held to the same
    // rule as the bytes it gives out.
    EXPECT_EQ(existing.Read("Main", "1N"), value);
    const IniDocument reread(existing.Bytes());
    EXPECT_EQ(reread.Read("Main", "1N"), value);
    // The neighbours must still read, which shows that a value such as "[Main]" or ";not a
    // comment" did not spill out of its line.
    EXPECT_EQ(reread.Read("Main", "1C"), "http://example.cz/a.jpg");
    EXPECT_EQ(reread.Read("Other", "key"), "value");
}

INSTANTIATE_TEST_SUITE_P(Values, IniRoundTripTest, testing::ValuesIn(TrickyValues()),
                         [](const testing::TestParamInfo<TrickyValue>& info) {
                             return std::string(info.param.name);
                         });

TEST(IniDocumentTest, DuplicateRightAfterItsKeyIsNeverTakenForIt) {
    IniDocument ini(Fixture("duplicates.ini"));
    EXPECT_EQ(ini.Read("Main", "1N"), "first");
    // The same question twice in a row: a lookup that carried on from where the last one ended
    // would meet "1N=second" next.
    EXPECT_EQ(ini.Read("Main", "1N"), "first");
    ini.Write("Main", "1N", "changed");
    EXPECT_EQ(ini.Read("Main", "1N"), "changed");
    EXPECT_EQ(ini.Bytes(),
              "[Main]\r\n1N=changed\r\n1N=second\r\n[Other]\r\n1N=other\r\n[MAIN]\r\n"
              "2N=shadowed\r\n");
}

TEST(IniDocumentTest, LargeValuesWrittenOverEachOtherReadBack) {
    IniDocument ini(Fixture("gap.ini"));
    std::vector<std::string> values;
    for (int i = 0; i < 6; ++i) {
        // Values alternate between 1,500,000 and 700,000 bytes, about 6.6 million in all, each of
        // a single letter from 'a' to 'f', so a mix-up between keys shows. The vector keeps its
        // own copies to compare with.
        values.push_back(std::string(i % 2 ? 700'000 : 1'500'000, static_cast<char>('a' + i)));
        ini.Write("Main", std::to_string(i + 1) + "C", values.back());
    }
    ini.Write("Main", "1C", values[5]);  // replaces a line that itself lives in the arena
    values[0] = values[5];
    const IniDocument reread(ini.Bytes());
    for (int i = 0; i < 6; ++i) {
        // Fatal, so that a failure prints one pair of huge values and not up to six.
        ASSERT_EQ(reread.Read("Main", std::to_string(i + 1) + "C"), values[i]) << i;
    }
    EXPECT_EQ(reread.Read("Main", "4N"), "d");
}

TEST(IniDocumentTest, ManyWritesAndRemovalsReadBack) {
    IniDocument ini;
    for (int i = 0; i < 5000; ++i) ini.Write("Main", std::to_string(i) + "N", std::to_string(i));
    for (int i = 0; i < 5000; i += 2) ASSERT_TRUE(ini.Remove("Main", std::to_string(i) + "N"));
    // Every second removed key comes back, under names in the other case. Of the 5000 keys, 1250
    // then read "back", 1250 are missing and the 2500 odd ones keep their number.
    for (int i = 0; i < 5000; i += 4) ini.Write("main", std::to_string(i) + "n", "back");
    const IniDocument reread(ini.Bytes());
    for (int i = 0; i < 5000; ++i) {
        const std::string key = std::to_string(i) + "N";
        // Multiples of four are tested first because they are even too. Null stands for an
        // untouched key: 0 gives "back", 2 gives "<missing>" and 3 gives "3".
        const char* expected = i % 4 == 0 ? "back" : i % 2 == 0 ? "<missing>" : nullptr;
        const std::string want = expected ? expected : std::to_string(i);
        ASSERT_EQ(ini.Read("Main", key, "<missing>"), want) << key;
        ASSERT_EQ(reread.Read("Main", key, "<missing>"), want) << key;
    }
}

}  // namespace
}  // namespace lomtrak
