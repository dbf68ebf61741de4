#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace lomtrak {

// How the entries of a list are spelt in a data file: section Main, one key per field of each
// entry, "<n><letter>". Shared by the load, the save and the report of unread keys, so that all
// three read the same keys.

inline constexpr std::string_view kEntrySection = "Main";
inline constexpr char kFieldLetters[] = {'N', 'C', 'T', 'F'};  // columns 1 to 4

// The key of one field of entry n: the number without leading zeros, then the field letter.
class EntryKey {
public:
    EntryKey(int n, char letter) {
        char* end = std::to_chars(buf_, buf_ + sizeof buf_ - 1, n).ptr;
        *end = letter;
        size_ = static_cast<std::size_t>(end - buf_) + 1;
    }
    operator std::string_view() const { return std::string_view(buf_, size_); }

private:
    char buf_[16];
    std::size_t size_ = 0;
};

struct EntryField {
    std::size_t number;  // 0 when the key is no entry's key
    std::size_t field;   // 0 to 3 for N, C, T, F
};

// "<n><letter>" with n in decimal without leading zeros, the letter in either case; keys such
// as "01N" or "1 N" belong to no entry. Inline: a save asks it for every key line.
inline EntryField ParseEntryKey(std::string_view key) {
    if (key.size() < 2 || key.size() > 10 || key.front() < '1' || key.front() > '9') return {0, 0};
    std::size_t number = 0;
    for (char c : key.substr(0, key.size() - 1)) {
        if (c < '0' || c > '9') return {0, 0};
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    const char letter = static_cast<char>(key.back() & ~0x20);
    for (std::size_t field = 0; field < 4; ++field) {
        if (kFieldLetters[field] == letter) return {number, field};
    }
    return {0, 0};
}

// Digits, blanks at most, then one field letter: meant as an entry key even when it is none.
// Such a key is ASCII throughout.
inline bool LooksLikeEntryKey(std::string_view key) {
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
    if (digits == 0 || digits + 1 > key.size()) return false;
    for (std::size_t i = digits; i + 1 < key.size(); ++i) {
        if (key[i] != ' ' && key[i] != '\t') return false;
    }
    const char letter = static_cast<char>(key.back() & ~0x20);
    return letter == 'N' || letter == 'C' || letter == 'T' || letter == 'F';
}

// The list is the run of entries 1, 2, ... up to the first whose name is missing or empty;
// hasName(i) tells whether entry i + 1 has one, for i below `known`.
template <class HasName>
std::size_t ListLength(std::size_t known, const HasName& hasName) {
    std::size_t count = 0;
    while (count < known && hasName(count)) ++count;
    return count;
}

// A key line as a list writes it, "<n><letter>=value" with nothing around the key, taken apart
// in one step: what ParseLine and ParseEntryKey would make of it, or nullopt for any other line.
struct PlainEntryLine {
    EntryField entry;
    std::string_view rest;  // after the '='
};
// The field of each key letter (N, C, T, F in either case), or -1.
inline constexpr std::array<signed char, 256> kFieldOfLetter = [] {
    std::array<signed char, 256> fields{};
    fields.fill(-1);
    for (std::size_t field = 0; field < 4; ++field) {
        const auto letter = static_cast<unsigned char>(kFieldLetters[field]);
        fields[letter] = static_cast<signed char>(field);
        fields[letter | 0x20] = static_cast<signed char>(field);
    }
    return fields;
}();

// The number of the first digits of `text`, which starts with one, when fewer than eight digits
// begin it: their count, or 0. Eight bytes at a time, since this runs for every line of a list.
[[gnu::always_inline]] inline std::size_t LeadingNumber(std::string_view text,
                                                        std::size_t& number) {
    if constexpr (std::endian::native != std::endian::little) return 0;
    if (text.size() < 8) return 0;
    std::uint64_t word;
    std::memcpy(&word, text.data(), sizeof word);
    const std::uint64_t values = word - 0x3030303030303030u;
    // The high bit of each byte that is no digit; a borrow or a carry only marks bytes after
    // the first such byte, so the lowest mark is exact.
    const std::uint64_t others = (values | (values + 0x7676767676767676u)) & 0x8080808080808080u;
    if (others == 0) return 0;
    const auto digits = static_cast<std::size_t>(std::countr_zero(others)) / 8;
    // The digits go to the top bytes, behind zeros as leading digits, and are combined in
    // pairs, fours and eights.
    std::uint64_t v = values << (64 - 8 * digits);
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
        32;
    number = static_cast<std::uint32_t>(v);
    return digits;
}

// Always inlined: the load and the report of unread keys ask it for every line of a list, and
// a call per line costs the load a fifteenth of its time.
[[gnu::always_inline]] inline std::optional<PlainEntryLine> ParsePlainEntryLine(
    std::string_view text) {
    if (text.empty() || text.front() < '1' || text.front() > '9') return std::nullopt;
    std::size_t number = 0;
    std::size_t i = LeadingNumber(text, number);
    if (i == 0) {
        // Nine digits at most, as ParseEntryKey allows; a longer number falls to the slow path.
        const std::size_t digitsEnd = std::min<std::size_t>(text.size(), 9);
        for (unsigned digit;
             i < digitsEnd && (digit = static_cast<unsigned char>(text[i]) - '0') < 10; ++i) {
            number = number * 10 + digit;
        }
    }
    if (i + 1 >= text.size() || text[i + 1] != '=') return std::nullopt;
    const signed char field = kFieldOfLetter[static_cast<unsigned char>(text[i])];
    if (field < 0) return std::nullopt;
    return PlainEntryLine{{number, static_cast<std::size_t>(field)}, text.substr(i + 2)};
}

}  // namespace lomtrak
