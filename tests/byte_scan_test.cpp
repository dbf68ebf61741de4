// The word- and block-wise line break search against a plain byte loop, at every place a break
// or a NUL can fall relative to the 32-, 16- and 8-byte steps.
#include "core/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace lomtrak {
namespace {

const char* PlainFind(const char* p, const char* end) {
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

bool NulBefore(const char* p, const char* brk) {
    for (; p < brk; ++p) {
        if (*p == '\0') return true;
    }
    return false;
}

// Text around the marks, from `bytes` over and over: plain text with Czech CP1250 and UTF-8
// bytes, or text with the control bytes next to CR and LF, none of which ends a line.
std::string Filler(std::string_view bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += bytes[i % bytes.size()];
    return text;
}

TEST(ByteScanTest, FindsTheFirstBreakAndEveryNulBeforeIt) {
    const std::string_view fillers[] = {"a\xE8\xC3\xA1z 0=\x7F\xFF", "a\t\x0B\x0C\x0E\x1F\x01\xE8"};
    for (const std::string_view filler : fillers) {
        for (const char mark : {'\r', '\n'}) {
            // Up to a 32-byte step, a 16-byte one, an 8-byte one and bytes after them.
            for (std::size_t size = 0; size <= 64 + 8; ++size) {
                for (std::size_t at = 0; at <= size; ++at) {
                    for (std::size_t nulAt = 0; nulAt <= size + 1; ++nulAt) {
                        std::string text = Filler(filler, size);
                        if (at < size) text[at] = mark;
                        if (nulAt < size && nulAt != at) text[nulAt] = '\0';
                        SCOPED_TRACE(::testing::Message() << "size " << size << ", break at " << at
                                                          << ", NUL at " << nulAt);
                        const char* begin = text.data();
                        const char* end = begin + text.size();
                        const char* expected = PlainFind(begin, end);
                        bool nul = false;
                        EXPECT_EQ(bytes::FindLineBreak(begin, end, nul), expected);
                        // A NUL before the break is always told; one after it only may be.
                        if (NulBefore(begin, expected)) {
                            EXPECT_TRUE(nul);
                        }
                        if (nul) {
                            EXPECT_TRUE(NulBefore(begin, end));
                        }
                        EXPECT_EQ(bytes::HasLineBreakOrNul(text),
                                  expected != end || NulBefore(begin, end));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace lomtrak
