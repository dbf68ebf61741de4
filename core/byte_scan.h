#pragma once

// Searches for line breaks and NUL bytes, sixteen or eight bytes at a time. Loading and saving
// a list look at every byte of the file and of every value, and a library search per line
// costs more than the short lines themselves.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lomtrak::bytes {

namespace detail {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of each byte that is below n (n at most 0x80). Exact up to the first such
// byte; a borrow may mark bytes after it, so only the lowest mark is reliable.
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned n) {
    return (word - kOnes * n) & ~word & kHighs;
}

// The high bit of each byte equal to c, with the same caveat.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
    return BytesBelow(word ^ (kOnes * c), 1);
}

inline std::uint64_t Load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first CR or LF marked in a word; text rarely holds a byte below 0x0E at all, which one
// test rules out.
constexpr std::uint64_t LineBreaks(std::uint64_t word) {
    if (BytesBelow(word, 0x0E) == 0) return 0;
    return BytesEqual(word, '\r') | BytesEqual(word, '\n');
}

#if defined(__SSE2__)
// Sixteen bytes at a time where the processor has SSE2 (every x86-64 does): the bits of the
// bytes at most 0x0D, of CR or LF, and of NUL, one bit a byte.
struct Block {
    int controls;
    int breaks;
    int nuls;
};
inline Block Scan16(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // An unsigned byte is at most 0x0D when the smaller of it and 0x0D is itself.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x0D)), bytes);
    const int controls = _mm_movemask_epi8(low);
    if (controls == 0) return {0, 0, 0};
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    return {controls, _mm_movemask_epi8(breaks),
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))};
}

// As Scan16 over thirty-two bytes, the bits of the second sixteen above those of the first.
struct WideBlock {
    unsigned breaks;
    bool controls;
    bool nuls;
};
inline WideBlock Scan32(const char* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i limit = _mm_set1_epi8(0x0D);
    const __m128i controls = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(low, limit), low),
                                          _mm_cmpeq_epi8(_mm_min_epu8(high, limit), high));
    if (_mm_movemask_epi8(controls) == 0) return {0, false, false};
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    const auto breaksOf = [&](__m128i bytes) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    };
    const __m128i nuls = _mm_or_si128(_mm_cmpeq_epi8(low, zero), _mm_cmpeq_epi8(high, zero));
    return {breaksOf(low) | breaksOf(high) << 16, true, _mm_movemask_epi8(nuls) != 0};
}
#endif

}  // namespace detail

// The first CR or LF in [p, end), or end, also telling whether the bytes before it may hold a
// NUL: `nul` becomes true when they do, and may also when a NUL lies in the few bytes after
// the break. It is checked only in words that hold a control byte anyway, so text without one
// costs nothing more.
[[gnu::always_inline]] inline const char* FindLineBreak(const char* p, const char* end, bool& nul) {
#if defined(__SSE2__)
    // The first sixty-four bytes at once, whatever they hold: most lines of a list end within
    // them, so the search mostly takes one branch that is rarely mispredicted, where a loop's
    // exit after a line's own number of steps is mispredicted about once a line.
    if (end - p >= 64) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i zero = _mm_setzero_si128();
        std::uint64_t breaks = 0;
        __m128i nuls = zero;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i found =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
            breaks |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(found))} << (16 * i);
            nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(bytes, zero));
        }
        nul |= _mm_movemask_epi8(nuls) != 0;
        if (breaks != 0) return p + std::countr_zero(breaks);
        p += 64;
    }
    // Then thirty-two bytes a step, skipping those without a control byte.
    for (; end - p >= 32; p += 32) {
        const detail::WideBlock block = detail::Scan32(p);
        if (!block.controls) continue;
        nul |= block.nuls;
        if (block.breaks != 0) return p + std::countr_zero(block.breaks);
    }
    for (; end - p >= 16; p += 16) {
        const detail::Block block = detail::Scan16(p);
        if (block.controls == 0) continue;
        nul |= block.nuls != 0;
        if (block.breaks != 0) return p + std::countr_zero(unsigned(block.breaks));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            const std::uint64_t word = detail::Load(p);
            if (detail::BytesBelow(word, 0x0E) == 0) continue;
            // Any zero byte leaves a mark here; the marks' caveat concerns only their places.
            nul |= detail::BytesBelow(word, 1) != 0;
            if (const std::uint64_t found =
                    detail::BytesEqual(word, '\r') | detail::BytesEqual(word, '\n')) {
                return p + std::countr_zero(found) / 8;
            }
        }
    }
    while (p < end && *p != '\r' && *p != '\n') {
        nul |= *p == '\0';
        ++p;
    }
    return p;
}

// Whether `s` holds CR, LF or NUL.
inline bool HasLineBreakOrNul(std::string_view s) {
    const auto holdsOne = [](std::uint64_t word) {
        if (detail::BytesBelow(word, 0x0E) == 0) return false;
        return (detail::BytesBelow(word, 1) | detail::LineBreaks(word)) != 0;
    };
    const char* const data = s.data();
    if (s.size() >= 8) {
        // Whole words, then the last eight bytes, which may overlap the last word: values are
        // short, and a byte loop for the rest would cost more than the words.
        for (std::size_t i = 0; i + 8 < s.size(); i += 8) {
            if (holdsOne(detail::Load(data + i))) return true;
        }
        return holdsOne(detail::Load(data + s.size() - 8));
    }
    for (char c : s) {
        if (c == '\r' || c == '\n' || c == '\0') return true;
    }
    return false;
}

}  // namespace lomtrak::bytes
