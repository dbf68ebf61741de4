#pragma once

namespace lomtrak {

// Letter tests and case folds of A to Z only. Bytes of the files are code page 1250 or UTF-8,
// and the Windows programs sharing them fold no letter with a diacritic, whatever the locale;
// so neither does Lomtrak, and none of these depends on the C library's locale.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace lomtrak
