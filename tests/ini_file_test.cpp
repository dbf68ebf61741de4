#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace lomtrak {
namespace {

using namespace std::string_literals;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LOMTRAK_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Reparsed(const IniFile& ini, std::string_view section, std::string_view key) {
    return std::string(IniFile(ini.Bytes()).Read(section, key, "<missing>"));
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
    const IniFile ini(Fixture(c.file));
    const auto value = ini.Find(c.section, c.key);
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (value) {
        EXPECT_EQ(std::string(*value), *c.expected);
    }
}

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
// scan must both read them as the Windows functions do.
struct RuleCase {
    const char* name;
    std::string file;
    const char* key;  // in section Main
    std::optional<std::string> expected;
};

class IniRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(IniRuleTest, LookupAndScanReadAsWindowsDoes) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(IniFile(c.file).Find("Main", c.key), c.expected);
    std::optional<std::string> scanned;
    IniFile::ScanSection(c.file, "Main", [&](std::string_view key, std::string_view value) {
        if (!scanned && key == c.key) scanned = std::string(value);
    });
    EXPECT_EQ(scanned, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniRuleTest,
    testing::Values(
        // White space: every character of the C locale, not the no-break space 0xA0.
        RuleCase{"VerticalTabAndFormFeedTrimmed", "[Main]\r\n\v\f1N\v\f=\v\f a\t\v\f\r\n", "1N",
                 "a"},
        RuleCase{"HeaderNameTrimmedOfThem", "[\v Main\f]\r\n1N=a\r\n", "1N", "a"},
        RuleCase{"ValueOfWhiteSpaceOnly", "[Main]\r\n1N=\v\f\t \r\n", "1N", ""},
        RuleCase{"NoBreakSpaceKept",
                 "[Main]\r\n1N=\xA0"
                 "a\xA0\r\n",
                 "1N",
                 "\xA0"
                 "a\xA0"},
        RuleCase{"NoBreakSpaceKeepsKeyApart", "[Main]\r\n1N\xA0=a\r\n", "1N", std::nullopt},
        RuleCase{"QuotesInsideTrimmedWhiteSpace", "[Main]\r\n1N=\v\"\va\f\"\f\r\n", "1N", "\va\f"},
        // A line without '=' is a key with an empty value, first of its name.
        RuleCase{"LineWithoutEqualsIsEmptyKey", "[Main]\r\n1N\r\n", "1N", ""},
        RuleCase{"ItsBlanksAreTrimmed", "[Main]\r\n \t1N \v\r\n", "1N", ""},
        RuleCase{"ItShadowsALaterLine", "[Main]\r\n1N\r\n1N=later\r\n", "1N", ""},
        RuleCase{"AnEarlierLineShadowsIt", "[Main]\r\n1N=first\r\n1N\r\n", "1N", "first"},
        RuleCase{"LastLineWithoutBreak", "[Main]\r\n1N", "1N", ""},
        RuleCase{"CommentIsNoKey", "[Main]\r\n;1N\r\n", ";1N", std::nullopt},
        RuleCase{"BrokenHeaderIsNoKey", "[Main]\r\n[1N\r\n", "[1N", std::nullopt},
        // A value ends at its first NUL.
        RuleCase{"ValueEndsAtNul", "[Main]\r\n1N=ab\0cd\r\n"s, "1N", "ab"},
        RuleCase{"NulFirst", "[Main]\r\n1N=\0cd\r\n"s, "1N", ""},
        RuleCase{"QuotesRemovedBeforeTheCut", "[Main]\r\n1N=\"a\0b\"\r\n"s, "1N", "a"},
        RuleCase{"NulInOtherValueOnly", "[Main]\r\n1C=\0\r\n1N=abc\r\n"s, "1N", "abc"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// What a write does to such lines: a line without '=' gets one in place, bytes after a NUL stay
// until the value changes. The fast rewrite of a section must give the same bytes.
struct WriteRuleCase {
    const char* name;
    std::string file;
    const char* key;
    std::string value;
    std::string expected;
};

class IniWriteRuleTest : public testing::TestWithParam<WriteRuleCase> {};

TEST_P(IniWriteRuleTest, WritesInPlace) {
    const WriteRuleCase& c = GetParam();
    IniFile ini(c.file);
    ini.Write("Main", c.key, c.value);
    EXPECT_EQ(ini.Bytes(), c.expected);
    EXPECT_EQ(IniFile(ini.Bytes()).Find("Main", c.key), c.value);

    const auto folded = [](std::string_view key) {
        std::string out(key);
        for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    };
    std::vector<IniFile::NewKey> added;
    if (!IniFile(c.file).Find("Main", c.key)) added.push_back({c.key, c.value});
    std::string rewritten;
    bool first = true;
    IniFile::RewriteSection(
        c.file, "Main",
        [&](std::string_view key, std::string_view) -> IniFile::KeyEdit {
            if (folded(key) != folded(c.key) || !first) return {};
            first = false;
            return {IniFile::KeyEdit::kSet, c.value};
        },
        added, [&](std::string_view piece) { rewritten += piece; });
    EXPECT_EQ(rewritten, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniWriteRuleTest,
    testing::Values(
        WriteRuleCase{"LineWithoutEqualsGetsIt", "[Main]\r\n1N\r\n1N=later\r\n", "1N", "a",
                      "[Main]\r\n1N=a\r\n1N=later\r\n"},
        WriteRuleCase{"ItsSpellingKept", "[Main]\r\n  1n \v\n2N=b", "1N", " a",
                      "[Main]\r\n  1n \v=\" a\"\n2N=b"},
        WriteRuleCase{"WithoutBreakAtTheEnd", "[Main]\r\n1N", "1N", "a", "[Main]\r\n1N=a"},
        WriteRuleCase{"EmptyValueChangesNothing", "[Main]\r\n1N\r\n", "1N", "", "[Main]\r\n1N\r\n"},
        WriteRuleCase{"SameValueKeepsBytesAfterNul", "[Main]\r\n1N=ab\0cd\r\n"s, "1N", "ab",
                      "[Main]\r\n1N=ab\0cd\r\n"s},
        WriteRuleCase{"NewValueDropsThem", "[Main]\r\n1N=ab\0cd\r\n"s, "1N", "x",
                      "[Main]\r\n1N=x\r\n"},
        WriteRuleCase{"WhiteSpaceAfterEqualsKept", "[Main]\r\n1N=\v\fold\r\n", "1N", "new",
                      "[Main]\r\n1N=\v\fnew\r\n"},
        WriteRuleCase{"ValueWithFormFeedAtAnEndQuoted", "[Main]\r\n", "1N", "\fa",
                      "[Main]\r\n1N=\"\fa\"\r\n"},
        WriteRuleCase{"NoBreakSpaceNotQuoted", "[Main]\r\n1N=x\r\n", "1N", "\xA0",
                      "[Main]\r\n1N=\xA0\r\n"}),
    [](const testing::TestParamInfo<WriteRuleCase>& info) { return std::string(info.param.name); });

TEST(IniFileTest, ParsingAloneChangesNoByte) {
    for (const char* name : {"comments.ini", "bom.ini", "cr_only.ini", "no_final_break.ini",
                             "duplicates.ini", "quoted.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        const IniFile ini(bytes);
        EXPECT_FALSE(ini.IsModified());
        EXPECT_EQ(ini.Bytes(), bytes);
    }
}

TEST(IniFileTest, ScanSectionAgreesWithLookups) {
    for (const char* name : {"comments.ini", "bom.ini", "cr_only.ini", "no_final_break.ini",
                             "duplicates.ini", "quoted.ini", "bad_section.ini", "lowercase.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        const IniFile ini(bytes);
        std::vector<std::string> seen;
        IniFile::ScanSection(bytes, "MAIN", [&](std::string_view key, std::string_view value) {
            const bool first = std::find(seen.begin(), seen.end(), key) == seen.end();
            if (first) {
                seen.emplace_back(key);
                EXPECT_EQ(ini.Find("Main", key), value) << key;
            }
        });
        EXPECT_FALSE(seen.empty());
        EXPECT_EQ(IniFile::StartsWithUtf8Bom(bytes), ini.HasUtf8Bom());
    }
}

// Lines are split a word at a time; a break must be found wherever it lies in a word, and the
// bytes next to CR and LF in value (other control bytes, their counterparts with the top bit
// set) must stay in the line.
TEST(IniFileTest, LineBreaksAreFoundAtEveryPlace) {
    constexpr std::string_view kNear = "\x0B\x0C\x0E\x8A\x8D\x01\x0F";
    for (const std::string brk : {"\n", "\r", "\r\n"}) {
        for (std::size_t length = 0; length <= 20; ++length) {
            SCOPED_TRACE("break " + std::to_string(brk.size()) + "/" +
                         std::to_string(static_cast<int>(brk[0])) + ", length " +
                         std::to_string(length));
            // Ends that are no white space keep \v and \f inside the value.
            std::string value = "<";
            for (std::size_t i = 0; i < length; ++i) value += kNear[i % kNear.size()];
            value += '>';
            const std::string bytes = "[S]" + brk + "k=" + value + brk + "m=x";
            const IniFile ini(bytes);
            EXPECT_EQ(ini.Find("S", "k"), value);
            EXPECT_EQ(ini.Find("S", "m"), "x");
            EXPECT_EQ(ini.Bytes(), bytes);
            std::vector<std::string> keys;
            IniFile::ScanSection(bytes, "S", [&](std::string_view key, std::string_view v) {
                keys.push_back(std::string(key) + "=" + std::string(v));
            });
            EXPECT_EQ(keys, (std::vector<std::string>{"k=" + value, "m=x"}));
        }
    }
}

// Lines are searched for a NUL only where a word holds a control byte; a NUL must cut the value
// wherever it lies, also right before or after the line break, and a NUL in the next line must
// not cut this one.
TEST(IniFileTest, NulIsFoundAtEveryPlace) {
    for (const std::string brk : {"\n", "\r\n"}) {
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                SCOPED_TRACE("length " + std::to_string(length) + ", NUL at " + std::to_string(at) +
                             ", break " + std::to_string(brk.size()));
                std::string value(length, 'v');
                value[at] = '\0';
                const std::string bytes = "[S]" + brk + "k=" + value + brk + "m=\0x" + brk;
                const std::string expected = value.substr(0, at);
                EXPECT_EQ(IniFile(bytes).Find("S", "k"), expected);
                std::vector<std::string> keys;
                IniFile::ScanSection(bytes, "S", [&](std::string_view key, std::string_view v) {
                    keys.push_back(std::string(key) + "=" + std::string(v));
                });
                EXPECT_EQ(keys, (std::vector<std::string>{"k=" + expected, "m="}));
            }
        }
    }
}

TEST(IniFileTest, ReplacingValueKeepsEveryOtherByte) {
    const std::string original = Fixture("comments.ini");
    IniFile ini(original);
    ini.Write("main", "1n", "Nov\xE1");
    ini.Write("Main", "1C", "b");
    std::string expected = original;
    expected.replace(expected.find("Kamera \xE8.1  "), 12, "Nov\xE1");
    expected.replace(expected.find("http://example.cz/a.jpg"), 23, "b");
    EXPECT_EQ(ini.Bytes(), expected);
}

TEST(IniFileTest, WritingValueItAlreadyReadsAsChangesNothing) {
    const std::string original = Fixture("quoted.ini");
    IniFile ini(original);
    ini.Write("Main", "1N", "  padded  ");
    ini.Write("Main", "2N", "single");
    EXPECT_FALSE(ini.IsModified());
    EXPECT_EQ(ini.Bytes(), original);
}

TEST(IniFileTest, NewKeyGoesAfterLastKeyOfItsSection) {
    IniFile ini(Fixture("comments.ini"));
    ini.Write("Main", "1F", "hh:nn");
    ini.Write("Main", "2N", "second");
    ini.Write("Other", "more", "x");
    EXPECT_EQ(ini.Bytes(),
              "; list of cameras\r\n1N=before any section\r\n\r\n[Main]\r\n; 2N=commented out\r\n"
              "  1N = Kamera \xE8.1  \r\n1C=http://example.cz/a.jpg\n1T=cam1\r\n"
              "1F=hh:nn\r\n2N=second\r\n"
              "\r\n[Other]\r\nkey=value\r\nmore=x\r\n\r\n");
}

TEST(IniFileTest, NewSectionGoesAtEndAfterLineBreakIsAdded) {
    IniFile ini(Fixture("no_final_break.ini"));
    ini.Write("Main", "1T", "t");
    ini.Write("Extra", "k", "v");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n1C=p\r\n1T=t\r\n[Extra]\r\nk=v\r\n");
}

TEST(IniFileTest, EmptyFileGetsSectionWithCrLf) {
    IniFile ini;
    ini.Write("Main", "1N", "a");
    ini.Write("Main", "1C", "");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n1C=\r\n");
}

TEST(IniFileTest, BomIsKeptAndFirstSectionStillFound) {
    IniFile ini(Fixture("bom.ini"));
    EXPECT_TRUE(ini.HasUtf8Bom());
    ini.Write("Main", "2N", "y");
    EXPECT_EQ(ini.Bytes(), "\xEF\xBB\xBF[Main]\r\n1N=x\r\n2N=y\r\n");
    EXPECT_FALSE(IniFile(Fixture("gap.ini")).HasUtf8Bom());
}

TEST(IniFileTest, RemoveDropsKeyWithItsDuplicatesOnly) {
    IniFile ini(Fixture("duplicates.ini"));
    EXPECT_TRUE(ini.Remove("MAIN", "1n"));
    EXPECT_FALSE(ini.Remove("Main", "1N"));
    EXPECT_FALSE(ini.Remove("Main", "9N"));
    EXPECT_FALSE(ini.Remove("Nowhere", "1N"));
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n[Other]\r\n1N=other\r\n[MAIN]\r\n2N=shadowed\r\n");
    EXPECT_EQ(Reparsed(ini, "Main", "1N"), "<missing>");
}

TEST(IniFileTest, RemovedKeyWrittenAgainComesBackOnce) {
    IniFile ini(Fixture("gap.ini"));
    ini.Remove("Main", "2N");
    ini.Write("Main", "2N", "again");
    EXPECT_EQ(ini.Bytes(), "[Main]\r\n1N=a\r\n4N=d\r\n2N=again\r\n");
}

TEST(IniFileTest, RefusesLineBreaksAndNulNamingTheKey) {
    const std::string original = Fixture("gap.ini");
    for (std::string value : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3),
                              std::string("\r\n[Other]")}) {
        SCOPED_TRACE(testing::PrintToString(value));
        IniFile ini(original);
        try {
            ini.Write("Main", "2C", value);
            ADD_FAILURE() << "no error";
        } catch (const IniValueError& e) {
            EXPECT_NE(std::string(e.what()).find("2C"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ini.IsModified());
        EXPECT_EQ(ini.Bytes(), original);
    }
}

TEST(IniFileTest, RefusesNamesTheFileCannotHold) {
    IniFile ini;
    EXPECT_THROW(ini.Write("Main", "a=b", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", "[x", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", " k", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Ma]in", "k", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Main", "", "x"), std::invalid_argument);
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

    IniFile fresh;
    fresh.Write("Main", "1N", value);
    EXPECT_EQ(Reparsed(fresh, "Main", "1N"), value);

    IniFile existing(Fixture("comments.ini"));
    existing.Write("Main", "1N", value);
    EXPECT_EQ(existing.Read("Main", "1N"), value);
    const IniFile reread(existing.Bytes());
    EXPECT_EQ(reread.Read("Main", "1N"), value);
    EXPECT_EQ(reread.Read("Main", "1C"), "http://example.cz/a.jpg");
    EXPECT_EQ(reread.Read("Other", "key"), "value");
}

INSTANTIATE_TEST_SUITE_P(Values, IniRoundTripTest, testing::ValuesIn(TrickyValues()),
                         [](const testing::TestParamInfo<TrickyValue>& info) {
                             return std::string(info.param.name);
                         });

TEST(IniFileTest, DuplicateRightAfterItsKeyIsNeverTakenForIt) {
    IniFile ini(Fixture("duplicates.ini"));
    EXPECT_EQ(ini.Read("Main", "1N"), "first");
    EXPECT_EQ(ini.Read("Main", "1N"), "first");
    ini.Write("Main", "1N", "changed");
    EXPECT_EQ(ini.Read("Main", "1N"), "changed");
    EXPECT_EQ(ini.Bytes(),
              "[Main]\r\n1N=changed\r\n1N=second\r\n[Other]\r\n1N=other\r\n[MAIN]\r\n"
              "2N=shadowed\r\n");
}

TEST(IniFileTest, ValuesLargerThanArenaChunksAndManyChunks) {
    IniFile ini(Fixture("gap.ini"));
    std::vector<std::string> values;
    for (int i = 0; i < 6; ++i) {
        values.push_back(std::string(i % 2 ? 700'000 : 1'500'000, static_cast<char>('a' + i)));
        ini.Write("Main", std::to_string(i + 1) + "C", values.back());
    }
    ini.Write("Main", "1C", values[5]);  // replaces a line that itself lives in the arena
    values[0] = values[5];
    const IniFile reread(ini.Bytes());
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(reread.Read("Main", std::to_string(i + 1) + "C"), values[i]) << i;
    }
    EXPECT_EQ(reread.Read("Main", "4N"), "d");
}

TEST(IniFileTest, IndexFollowsManyWritesAndRemovals) {
    IniFile ini;
    for (int i = 0; i < 5000; ++i) ini.Write("Main", std::to_string(i) + "N", std::to_string(i));
    for (int i = 0; i < 5000; i += 2) ASSERT_TRUE(ini.Remove("Main", std::to_string(i) + "N"));
    for (int i = 0; i < 5000; i += 4) ini.Write("main", std::to_string(i) + "n", "back");
    const IniFile reread(ini.Bytes());
    for (int i = 0; i < 5000; ++i) {
        const std::string key = std::to_string(i) + "N";
        const char* expected = i % 4 == 0 ? "back" : i % 2 == 0 ? "<missing>" : nullptr;
        const std::string want = expected ? expected : std::to_string(i);
        ASSERT_EQ(ini.Read("Main", key, "<missing>"), want) << key;
        ASSERT_EQ(reread.Read("Main", key, "<missing>"), want) << key;
    }
}

}  // namespace
}  // namespace lomtrak
