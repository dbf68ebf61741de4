/*
 * Checks how raw bytes are classified by encoding and how text passes between UTF-16LE and UTF-8
 * without loss. Detection is tested first, since TextOf needs the FileEncoding that DetectEncoding
 * returns for the same bytes. The converters are then run against each other: what one accepts,
 * the other must turn back into the identical bytes, and malformed input must give nullopt instead
 * of a repaired text. The tables feed parameterised tests, while the exhaustive checks build their
 * input in loops.
 */
#include "core/file_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lomtrak {
namespace {

using namespace std::string_literals;

// The bytes are a std::string because UTF-16 and UTF-32 samples contain NULs. Such rows need the s
// suffix: a plain literal would end at its first NUL.
struct DetectCase {
    const char* name;
    std::string bytes;
    FileEncoding::Kind kind;
    std::size_t bomSize;
    std::string_view encodingName;
};

class DetectEncodingTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectEncodingTest, DecidesOnce) {
    const DetectCase& c = GetParam();
    const FileEncoding encoding = DetectEncoding(c.bytes);
    EXPECT_EQ(encoding.kind, c.kind);
    EXPECT_EQ(encoding.bomSize, c.bomSize);
    EXPECT_EQ(encoding.name, c.encodingName);
}

// A UTF-8 mark alone doesn't decide the kind: with the byte E8 before a line end the rest is not
// valid UTF-8, so the kind is CP1250 while bomSize stays 3. The UTF-32LE mark FF FE 00 00 begins
// with the UTF-16LE mark FF FE, so the longer one has to win. Literals are split where a hex
// escape would otherwise swallow a following digit, as in BF before "1N".
INSTANTIATE_TEST_SUITE_P(
    Files, DetectEncodingTest,
    testing::Values(
        DetectCase{"Empty", "", FileEncoding::kCp1250, 0, "CP1250"},
        DetectCase{"Cp1250", "[Main]\r\n1N=\xE8\r\n", FileEncoding::kCp1250, 0, "CP1250"},
        DetectCase{"Utf8WithoutBomIsCp1250", "1N=\xC5\xBE", FileEncoding::kCp1250, 0, "CP1250"},
        DetectCase{"Utf8Bom", "\xEF\xBB\xBF[Main]\r\n1N=\xC5\xBE", FileEncoding::kUtf8, 3, "UTF-8"},
        DetectCase{"Utf8BomAlone", "\xEF\xBB\xBF", FileEncoding::kUtf8, 3, "UTF-8"},
        DetectCase{"BomBeforeCp1250Bytes", "\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n",
                   FileEncoding::kCp1250, 3, "CP1250"},
        DetectCase{"BomBeforeCutSequence",
                   "\xEF\xBB\xBF"
                   "1N=\xC5",
                   FileEncoding::kCp1250, 3, "CP1250"},
        DetectCase{"Utf16Le", "\xFF\xFE[\0M\0]\0"s, FileEncoding::kUtf16Le, 2, "UTF-16LE"},
        DetectCase{"Utf16LeBomAlone", "\xFF\xFE", FileEncoding::kUtf16Le, 2, "UTF-16LE"},
        DetectCase{"Utf16LeOddLength", "\xFF\xFE[\0M"s, FileEncoding::kUnwritable, 2, "UTF-16LE"},
        DetectCase{"Utf16LeLoneSurrogate", "\xFF\xFEx\0\x00\xDC"s, FileEncoding::kUnwritable, 2,
                   "UTF-16LE"},
        DetectCase{"Utf16Be", "\xFE\xFF\0[\0M"s, FileEncoding::kUnwritable, 2, "UTF-16BE"},
        DetectCase{"Utf32Le", "\xFF\xFE\0\0[\0\0\0"s, FileEncoding::kUnwritable, 4, "UTF-32LE"},
        DetectCase{"Utf32Be", "\0\0\xFE\xFF\0\0\0["s, FileEncoding::kUnwritable, 4, "UTF-32BE"}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

// Writes the low byte first whatever the host's byte order: U+010D becomes 0D 01.
std::string Utf16(std::u16string_view units) {
    std::string bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

struct ConversionCase {
    const char* name;
    std::string utf16;
    std::optional<std::string> utf8;  // nullopt: refused
};

class Utf16ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf16ConversionTest, ConvertsExactlyOrRefuses) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Utf16LeToUtf8(c.utf16), c.utf8);
    // A refused text has no UTF-8 to convert back, so the return trip runs for accepted rows only.
    if (c.utf8) {
        EXPECT_EQ(Utf8ToUtf16Le(*c.utf8), c.utf16);
        EXPECT_TRUE(IsValidUtf8(*c.utf8));
    }
}

// U+1F4F7 is the pair D83D DCF7, stored as 3D D8 F7 DC; the refused rows use these halves alone or
// in wrong company. U+0D0A and U+0A0D are stored as 0A 0D 0D 0A and must not be taken for line
// ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16ConversionTest,
    testing::Values(
        ConversionCase{"Empty", "", ""},
        ConversionCase{"Ascii", Utf16(u"[Main]\r\n"), "[Main]\r\n"},
        ConversionCase{"Czech", Utf16(u"\u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148"),
                       "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88"},
        ConversionCase{"NulCharacter", Utf16(u"a\0b"s), "a\0b"s},
        ConversionCase{"UnitLookingLikeLfCr", Utf16(u"\u0D0A\u0A0D"), "\xE0\xB4\x8A\xE0\xA8\x8D"},
        ConversionCase{"NoBreakSpaceAndBom", Utf16(u"\u00A0\uFEFF"), "\xC2\xA0\xEF\xBB\xBF"},
        ConversionCase{"LastBmpCharacter", Utf16(u"\uFFFF"), "\xEF\xBF\xBF"},
        ConversionCase{"SurrogatePair", Utf16(u"\U0001F4F7"), "\xF0\x9F\x93\xB7"},
        ConversionCase{"LastCodePoint", Utf16(u"\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
        ConversionCase{"OddByteCount", "a\0b"s, std::nullopt},
        ConversionCase{"LoneHighSurrogateAtEnd", "a\0\x3D\xD8"s, std::nullopt},
        ConversionCase{"HighSurrogateThenLetter",
                       "\x3D\xD8"
                       "a\0"s,
                       std::nullopt},
        ConversionCase{"LoneLowSurrogate", "\xF7\xDC"s, std::nullopt},
        ConversionCase{"TwoHighSurrogates", "\x3D\xD8\x3D\xD8"s, std::nullopt}),
    [](const testing::TestParamInfo<ConversionCase>& info) {
        return std::string(info.param.name);
    });

// The samples cover stray continuation bytes, overlong forms (C0 80 for NUL), encoded surrogates
// (ED A0 80), values above U+10FFFF (F4 90 80 80), cut sequences and a CP1250 word.
TEST(Utf8Test, RefusesWhatAStrictDecoderRefuses) {
    for (const std::string& bad :
         {"\x80"s, "a\xBF"s, "\xC0\x80"s, "\xC1\xBF"s, "\xE0\x80\x80"s, "\xE0\x9F\xBF"s,
          "\xED\xA0\x80"s, "\xED\xBF\xBF"s, "\xF0\x80\x80\x80"s, "\xF4\x90\x80\x80"s,
          "\xF5\x80\x80\x80"s, "\xFF"s, "\xC5"s, "\xE2\x82"s, "\xF0\x9F\x93"s, "\xC5\x41"s,
          "\xE8tvrtek"s}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_FALSE(IsValidUtf8(bad));
        EXPECT_EQ(Utf8ToUtf16Le(bad), std::nullopt);
    }
    EXPECT_TRUE(IsValidUtf8("\xED\x9F\xBF\xEE\x80\x80"));  // either side of the surrogates
}

// Every code point there and back, so that no range is converted wrongly.
TEST(Utf16Test, EveryCodePointGoesThereAndBack) {
    std::string utf16;
    for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates are not characters; a lone one would make the whole conversion return
        // nullopt.
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        if (code < 0x10000) {
            utf16 += Utf16(std::u16string(1, static_cast<char16_t>(code)));
        } else {
            // For 0x10FFFF the offset is 0xFFFFF, which gives DBFF and DFFF, the last possible
            // pair.
            utf16 +=
                Utf16(std::u16string{static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
                                     static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))});
        }
    }
    const std::optional<std::string> utf8 = Utf16LeToUtf8(utf16);
    ASSERT_TRUE(utf8);
    EXPECT_TRUE(IsValidUtf8(*utf8));
    EXPECT_EQ(Utf8ToUtf16Le(*utf8), utf16);
}

// CP1250 text comes back unchanged, mark included, whereas UTF-16 loses its mark and arrives as
// UTF-8.
TEST(TextOfTest, OnlyUtf16IsConverted) {
    std::string storage;
    const std::string cp1250 =
        "\xEF\xBB\xBF"
        "1N=\xE8";
    EXPECT_EQ(TextOf(cp1250, DetectEncoding(cp1250), storage), cp1250);
    const std::string utf16 = "\xFF\xFE" + Utf16(u"1N=\u010D");
    EXPECT_EQ(TextOf(utf16, DetectEncoding(utf16), storage), "1N=\xC4\x8D");
}

}  // namespace
}  // namespace lomtrak
