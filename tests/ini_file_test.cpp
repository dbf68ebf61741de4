// The one-pass engine, checked against the reference document on the same bytes.
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/ini_document.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

using namespace std::string_literals;

using test::Fixture;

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
    EXPECT_EQ(IniDocument(c.file).Find("Main", c.key), c.expected);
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
    IniDocument ini(c.file);
    ini.Write("Main", c.key, c.value);
    EXPECT_EQ(ini.Bytes(), c.expected);
    EXPECT_EQ(IniDocument(ini.Bytes()).Find("Main", c.key), c.value);

    const auto folded = [](std::string_view key) {
        std::string out(key);
        for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    };
    std::vector<IniFile::NewKey> added;
    if (!IniDocument(c.file).Find("Main", c.key)) added.push_back({c.key, c.value});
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

TEST(IniFileTest, ScanSectionAgreesWithLookups) {
    for (const char* name : {"comments.ini", "bom.ini", "cr_only.ini", "no_final_break.ini",
                             "duplicates.ini", "quoted.ini", "bad_section.ini", "lowercase.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        const IniDocument ini(bytes);
        std::vector<std::string> seen;
        IniFile::ScanSection(bytes, "MAIN", [&](std::string_view key, std::string_view value) {
            const bool first = std::find(seen.begin(), seen.end(), key) == seen.end();
            if (first) {
                seen.emplace_back(key);
                EXPECT_EQ(ini.Find("Main", key), value) << key;
            }
        });
        EXPECT_FALSE(seen.empty());
        EXPECT_EQ(IniDocument::StartsWithUtf8Bom(bytes), ini.HasUtf8Bom());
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
            const IniDocument ini(bytes);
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
                EXPECT_EQ(IniDocument(bytes).Find("S", "k"), expected);
                std::vector<std::string> keys;
                IniFile::ScanSection(bytes, "S", [&](std::string_view key, std::string_view v) {
                    keys.push_back(std::string(key) + "=" + std::string(v));
                });
                EXPECT_EQ(keys, (std::vector<std::string>{"k=" + expected, "m="}));
            }
        }
    }
}

}  // namespace
}  // namespace lomtrak
