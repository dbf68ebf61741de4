#pragma once

#include <charconv>
#include <cstddef>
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

}  // namespace lomtrak
