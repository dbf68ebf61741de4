#pragma once

// The line syntax of INI files as the Windows profile functions read it (see ini_file.h for
// the rules), shared by the one-pass section engine and the tests' reference document so that
// both read every line alike.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/ascii.h"
#include "core/byte_scan.h"

namespace lomtrak::ini {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
inline constexpr std::string_view kCrLf = "\r\n";

// Every white-space character of the C locale, as the Windows functions trim them; CR and LF
// never reach a line. 0xA0, the no-break space of CP1250, is text.
inline bool IsBlank(char c) {
    constexpr std::uint64_t kBlanks = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') |
                                      (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
    // One comparison rules out the letters and digits that lines mostly start and end with.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kBlanks >> byte) & 1) != 0;
}

inline std::string_view TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

inline std::string_view TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

inline std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

inline bool IsQuote(char c) { return c == '"' || c == '\''; }

inline bool HasOuterQuotes(std::string_view s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
}

inline std::string_view Unquote(std::string_view raw) {
    return HasOuterQuotes(raw) ? raw.substr(1, raw.size() - 2) : raw;
}

// The Windows functions hand a value out as a C string: it ends at its first NUL. The bytes
// after it stay in the file until the value is written anew.
inline std::string_view UpToNul(std::string_view value) {
    return value.substr(0, std::min(value.find('\0'), value.size()));
}

// A value as read from the text after '=': trimmed, unquoted, up to a NUL. `mayHoldNul` false
// spares the search for lines without any NUL.
inline std::string_view TrimmedValueOf(std::string_view rest, bool mayHoldNul) {
    const std::string_view value = Unquote(Trim(rest));
    return mayHoldNul ? UpToNul(value) : value;
}
[[gnu::always_inline]] inline std::string_view ValueOf(std::string_view rest,
                                                       bool mayHoldNul = true) {
    // Most values neither start nor end with a blank (or any byte up to a space) and do not
    // start with a quote: they read as they stand. A load asks for every value of a list.
    if (!mayHoldNul && !rest.empty() && static_cast<unsigned char>(rest.front()) > ' ' &&
        static_cast<unsigned char>(rest.back()) > ' ' && !IsQuote(rest.front())) {
        return rest;
    }
    return TrimmedValueOf(rest, mayHoldNul);
}

// Where the value of a key line starts: after '=' and the blanks that follow it. A line without
// '=' has none yet; a write appends "=" and the value to it.
inline std::optional<std::size_t> ValueStart(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::size_t start = eq + 1;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return start;
}

// A value that trimming or quote removal would change on the way back in.
inline bool NeedsQuotes(std::string_view value) {
    return !value.empty() &&
           (IsBlank(value.front()) || IsBlank(value.back()) || HasOuterQuotes(value));
}

// Section and key names compare this way: the Windows profile functions fold only A to Z for the
// ANSI code pages, and CP1250 letters above 0x7F must not change.
inline bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// A name the file could not hold as a section (std::invalid_argument).
inline void CheckSectionName(std::string_view name) {
    if (name.empty() || bytes::HasLineBreakOrNul(name) ||
        name.find(']') != std::string_view::npos || Trim(name).size() != name.size()) {
        throw std::invalid_argument("Invalid INI section name [" + std::string(name) + "]");
    }
}

// A name the file could not hold as a key (std::invalid_argument).
inline void CheckKeyName(std::string_view key) {
    if (key.empty() || bytes::HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || Trim(key).size() != key.size()) {
        throw std::invalid_argument("Invalid INI key name " + std::string(key));
    }
}

// One line of the file: its text without the line break, where it starts, the break's length,
// and whether the text may hold a NUL (false: it holds none).
struct RawLine {
    std::string_view text;
    std::size_t begin;
    std::uint8_t eol;
    bool mayHoldNul;
};

// Calls onLine for every line after a byte-order mark; LF, CR LF and a lone CR end a line.
// onLine may return false to stop.
template <class OnLine>
void ForEachLine(std::string_view bytes, OnLine&& onLine) {
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* start = data + (bytes.substr(0, kBom.size()) == kBom ? kBom.size() : 0);
    while (start < end) {
        bool nul = false;
        const char* const brk = bytes::FindLineBreak(start, end, nul);
        RawLine line{std::string_view(start, static_cast<std::size_t>(brk - start)),
                     static_cast<std::size_t>(start - data), 0, nul};
        if (brk < end) line.eol = (*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1;
        if constexpr (std::is_same_v<decltype(onLine(line)), bool>) {
            if (!onLine(line)) return;
        } else {
            onLine(line);
        }
        start = brk + line.eol;
    }
}

// What a line means: a section header with its name, a key with its name and the text after
// '=', or anything else (blank, comment, broken header, "=" without a key). A line without '='
// is a key with an empty value, as for the Windows functions; its `rest` is empty and points at
// the end of the line.
struct Parsed {
    enum Kind { kOther, kHeader, kKey } kind = kOther;
    std::string_view name;
    std::string_view rest;
};

inline Parsed ParseLine(std::string_view line) {
    const std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() == ';') return {};
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return {};
        return {Parsed::kHeader, Trim(text.substr(1, close - 1)), {}};
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return {Parsed::kKey, TrimRight(text), text.substr(text.size())};
    const std::string_view key = TrimRight(text.substr(0, eq));
    if (key.empty()) return {};
    return {Parsed::kKey, key, text.substr(eq + 1)};
}

}  // namespace lomtrak::ini
