// The reference encodings on their own, on cases whose answers are known by hand.
#include "tests/reference_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lomtrak::test {
namespace {

using namespace std::string_literals;

struct KindCase {
    const char* name;
    // A std::string, so that zero bytes inside a case count. The literals that hold them need the
    // s suffix, or they would end at the first zero.
    std::string bytes;
    FileEncoding::Kind kind;
};

class ReferenceEncodingTest : public testing::TestWithParam<KindCase> {};

TEST_P(ReferenceEncodingTest, TellsTheKindByTheByteOrderMark) {
    EXPECT_EQ(ReferenceEncodingOf(GetParam().bytes), GetParam().kind);
}

// Several cases share a mark and differ only in what follows, because the mark alone does not
// decide: Cp1250 text behind the UTF-8 mark is still Cp1250, and an odd count or a lone surrogate
// makes UTF-16LE unwritable. Literals are split after a mark where the next character, such as 1
// or a, would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Marks, ReferenceEncodingTest,
    testing::Values(KindCase{"NoMark", "[Main]\r\n1N=\xE8", FileEncoding::kCp1250},
                    KindCase{"Empty", "", FileEncoding::kCp1250},
                    KindCase{"Utf8", "\xEF\xBB\xBF" "1N=\xC4\x8D", FileEncoding::kUtf8},
                    KindCase{"Utf8MarkBeforeCp1250", "\xEF\xBB\xBF" "1N=\xE8", FileEncoding::kCp1250},
                    KindCase{"Utf16Le", "\xFF\xFE" "a\0"s, FileEncoding::kUtf16Le},
                    KindCase{"Utf16LeOddCount", "\xFF\xFE" "a\0b"s, FileEncoding::kUnwritable},
                    KindCase{"Utf16LeLoneSurrogate", "\xFF\xFE\x00\xD8" "a\0"s,
                             FileEncoding::kUnwritable},
                    KindCase{"Utf16Be", "\xFE\xFF\0a"s, FileEncoding::kUnwritable},
                    KindCase{"Utf32Le", "\xFF\xFE\0\0"s, FileEncoding::kUnwritable},
                    KindCase{"Utf32Be", "\0\0\xFE\xFF"s, FileEncoding::kUnwritable}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    std::string utf16;
    std::optional<std::string> utf8;  // nullopt: no exact counterpart
};

class ReferenceUtf16Test : public testing::TestWithParam<TextCase> {};

TEST_P(ReferenceUtf16Test, ConvertsExactlyOrNotAtAll) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ReferenceUtf16LeToUtf8(c.utf16), c.utf8);
    // Only a text that has a counterpart can be turned back, and it must give the very same bytes.
    if (c.utf8) {
        EXPECT_EQ(ReferenceUtf8ToUtf16Le(*c.utf8), c.utf16);
    }
}

// The failing cases put the fault in different places: a high half before an ordinary unit, a high
// half with nothing after it, and a low half with none before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReferenceUtf16Test,
    testing::Values(TextCase{"Ascii", "k\0=\0"s, "k="},
                    TextCase{"TwoBytes", "\x0D\x01"s, "\xC4\x8D"},        // č U+010D
                    TextCase{"ThreeBytes", "\xAC\x20"s, "\xE2\x82\xAC"},  // € U+20AC
                    TextCase{"SurrogatePair", "\x3D\xD8\x00\xDE"s,
                             "\xF0\x9F\x98\x80"},  // U+1F600
                    TextCase{"Nul", "\0\0"s, "\0"s},
                    TextCase{"OddCount", "a\0b"s, std::nullopt},
                    TextCase{"LoneHigh", "\x3D\xD8" "a\0"s, std::nullopt},
                    TextCase{"LoneLow", "\x00\xDE"s, std::nullopt},
                    TextCase{"HighAtEnd", "a\0\x3D\xD8"s, std::nullopt}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ReferenceUtf8Test, RefusesWhatAStrictDecoderRefuses) {
    // In order: a lone continuation byte, three overlong forms, the surrogate D800, 0x110000 just
    // past the limit, a five-byte form, two sequences cut short, and a second byte that is no
    // continuation.
    for (const std::string& bad :
         {"\x80"s, "\xC0\x80"s, "\xC1\xBF"s, "\xE0\x80\x80"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s,
          "\xF8\x88\x80\x80\x80"s, "\xC4"s, "\xE2\x82"s, "\xC4\x41"s}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_EQ(ReferenceUtf8ToUtf16Le(bad), std::nullopt);
    }
    // The highest code point is still accepted, so the limit itself is inside the range.
    EXPECT_EQ(ReferenceUtf8ToUtf16Le("\xF4\x8F\xBF\xBF"), "\xFF\xDB\xFF\xDF"s);  // U+10FFFF
}

}  // namespace
}  // namespace lomtrak::test
