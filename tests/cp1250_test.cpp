#include "core/cp1250.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace lomtrak {
namespace {

TEST(Utf8ToCp1250Test, ConvertsWhatCp1250Holds) {
    EXPECT_EQ(Utf8ToCp1250("plain ASCII 09:;'"), "plain ASCII 09:;'");
    EXPECT_EQ(Utf8ToCp1250("\xC3\xBAter\xC3\xBD"), "\xFAter\xFD");  // úterý
    EXPECT_EQ(Utf8ToCp1250("\xC5\x99\xC3\xADjen"), "\xF8\xEDjen");  // říjen
    EXPECT_EQ(Utf8ToCp1250("\xE2\x82\xAC"), "\x80");                // euro sign
    EXPECT_EQ(Utf8ToCp1250(""), "");
}

TEST(Utf8ToCp1250Test, RefusesRatherThanSubstitutes) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Cyrillic letter", "\xD0\x96"},  {"CJK character", "\xE6\x97\xA5"},
        {"emoji", "\xF0\x9F\x98\x80"},    {"code point of an unassigned CP1250 byte", "\xC2\x81"},
        {"truncated sequence", "ab\xC3"}, {"stray continuation byte", "\x80"},
        {"overlong slash", "\xC0\xAF"},   {"Latin-1 byte, not UTF-8", "\xE8"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Utf8ToCp1250(text).has_value());
    }
}

// Each byte stands for one character and that character for the byte, except the five bytes
// CP1250 leaves unassigned, which stand for none.
TEST(Cp1250CodePointTest, EveryByteGoesThereAndBackExactly) {
    int unassigned = 0;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        const std::optional<char32_t> code = Cp1250ToCodePoint(static_cast<char>(byte));
        if (!code) {
            ++unassigned;
            EXPECT_TRUE(byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 ||
                        byte == 0x98);
            EXPECT_EQ(CodePointToCp1250(static_cast<char32_t>(byte)), std::nullopt);
            continue;
        }
        EXPECT_EQ(CodePointToCp1250(*code), static_cast<char>(byte));
    }
    EXPECT_EQ(unassigned, 5);
}

// Every assigned CP1250 byte, taken to UTF-8 by the system's iconv, comes back as that byte.
TEST(Utf8ToCp1250Test, AgreesWithIconvForTheWholeUpperHalf) {
    iconv_t to_utf8 = iconv_open("UTF-8", "CP1250");
    if (to_utf8 == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv lacks CP1250";
    int assigned = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* in_ptr = in;
        char* out_ptr = out;
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_utf8, &in_ptr, &in_left, &out_ptr, &out_left) ==
            static_cast<std::size_t>(-1)) {
            continue;  // unassigned in CP1250
        }
        ++assigned;
        SCOPED_TRACE("byte " + std::to_string(byte));
        EXPECT_EQ(Utf8ToCp1250(std::string(out, out_ptr)), std::string(1, in[0]));
    }
    iconv_close(to_utf8);
    EXPECT_EQ(assigned, 123);
}

// The user interface's conversion keeps every byte: each of the 256 bytes is one unit, the
// assigned ones the code page's character, the five unassigned ones the C1 control of their
// number, and the units give the bytes back.
TEST(Cp1250Utf16Test, EveryByteIsOneUnitAndComesBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    std::u16string units(all.size(), u'\0');
    Cp1250ToUtf16(all, units.data());
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        const char32_t expected =
            Cp1250ToCodePoint(static_cast<char>(byte)).value_or(static_cast<char32_t>(byte));
        EXPECT_EQ(static_cast<char32_t>(units[static_cast<std::size_t>(byte)]), expected);
    }
    EXPECT_EQ(Utf16ToCp1250(units), all);
}

// Exactly those 256 units have a byte; every other unit, surrogate halves included, is refused.
TEST(Cp1250Utf16Test, RefusesEveryOtherUnit) {
    int encodable = 0;
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string one(1, static_cast<char16_t>(unit));
        const std::optional<std::string> byte = Utf16ToCp1250(one);
        if (!byte) continue;
        ++encodable;
        SCOPED_TRACE("unit " + std::to_string(unit));
        ASSERT_EQ(byte->size(), 1u);
        std::u16string back(1, u'\0');
        Cp1250ToUtf16(*byte, back.data());
        EXPECT_EQ(back, one);
    }
    EXPECT_EQ(encodable, 256);
    EXPECT_EQ(Utf16ToCp1250(u"\xD83D\xDE00"), std::nullopt);  // U+1F600 as a surrogate pair
    EXPECT_EQ(Utf16ToCp1250(u"\u017D\u010F\u00E1r"), "\x8E\xEF\xE1r");  // Žďár
    EXPECT_EQ(Utf16ToCp1250(u"ab\u0416"), std::nullopt);                // Cyrillic Zhe
    EXPECT_EQ(Utf16ToCp1250(u""), "");
}

}  // namespace
}  // namespace lomtrak
