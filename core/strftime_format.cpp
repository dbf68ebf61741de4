#include "core/strftime_format.h"

#include "core/ascii.h"

namespace lomtrak {
namespace {

// Length of one strftime conversion starting at the '%' at `pos` (flags, width, E/O modifier
// and the conversion letter), or 0 when the format ends inside it.
struct Conversion {
    std::size_t length = 0;
    char flag = 0;  // '-', '_', '0' or 0
    char letter = 0;
};

Conversion ParseConversion(std::string_view format, std::size_t pos) {
    Conversion conversion;
    std::size_t i = pos + 1;
    while (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0' ||
                                 format[i] == '^' || format[i] == '#')) {
        if (format[i] != '^' && format[i] != '#') conversion.flag = format[i];
        ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) return conversion;
    conversion.letter = format[i];
    conversion.length = i + 1 - pos;
    return conversion;
}

// Literal text written so that the format rules copy it as it stands: letters (which would be
// specifiers), quotes, and "/" or ":" that differ from the separators go inside quotes.
std::string QuoteLiteral(std::string_view text, std::string_view dateSeparator,
                         std::string_view timeSeparator) {
    std::string out;
    std::string quoted;
    auto flush = [&] {
        if (quoted.empty()) return;
        out += '\'';
        out += quoted;
        out += '\'';
        quoted.clear();
    };
    for (char c : text) {
        if ((c == '/' && dateSeparator == "/") || (c == ':' && timeSeparator == ":")) {
            flush();
            out += c;
        } else if (c == '\'') {
            flush();
            out += "\"'\"";
        } else if (IsAsciiLetter(c) || c == '/' || c == ':' || c == '"' || !quoted.empty()) {
            quoted += c;
        } else {
            out += c;
        }
    }
    flush();
    return out;
}

// The specifier of the format rules that writes what a strftime conversion writes.
struct Specifier {
    char letter;
    std::string_view padded;  // with a leading zero
    std::string_view unpadded;
    bool padsByDefault;  // strftime's own padding; the flags '-' and '_' drop a zero, '0' adds it

    std::string_view For(char flag) const {
        if (padsByDefault) return flag == '-' || flag == '_' ? unpadded : padded;
        return flag == '0' ? padded : unpadded;
    }
};

constexpr Specifier kSpecifiers[] = {
    {'d', "dd", "d", true},      {'e', "dd", "d", false},     {'m', "mm", "m", true},
    {'b', "mmm", "mmm", true},   {'h', "mmm", "mmm", true},   {'B', "mmmm", "mmmm", true},
    {'a', "ddd", "ddd", true},   {'A', "dddd", "dddd", true}, {'y', "yy", "yy", true},
    {'Y', "yyyy", "yyyy", true}, {'H', "hh", "h", true},      {'I', "hh", "h", true},
    {'k', "hh", "h", false},     {'l', "hh", "h", false},     {'M', "nn", "n", true},
    {'S', "ss", "s", true},      {'p', "ampm", "ampm", true}, {'P', "ampm", "ampm", true},
};

// Conversions that write literal text.
struct Literal {
    char letter;
    char text;
};
constexpr Literal kLiterals[] = {{'n', '\n'}, {'t', '\t'}, {'%', '%'}};

// Conversions that stand for a whole format; %r for the locale's am/pm time format.
struct Expansion {
    char letter;
    std::string_view format;
};
constexpr Expansion kExpansions[] = {
    {'R', "%H:%M"}, {'T', "%H:%M:%S"}, {'D', "%m/%d/%y"}, {'F', "%Y-%m-%d"}, {'r', {}},
};

template <class Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], char letter) {
    for (const Entry& entry : table) {
        if (entry.letter == letter) return &entry;
    }
    return nullptr;
}

std::optional<std::string> Translate(std::string_view format, std::string_view dateSeparator,
                                     std::string_view timeSeparator, std::string_view ampmFormat,
                                     bool allowAmpmExpansion) {
    std::string out;
    std::string literal;
    char lastLetter = ' ';  // of the last specifier written, to keep months away from hours
    auto put = [&](std::string_view specifier) {
        // An m run right after an h (nearest letter outside quotes) would read as the minute.
        if (specifier.front() == 'm' && lastLetter == 'h') return false;
        out += QuoteLiteral(literal, dateSeparator, timeSeparator);
        literal.clear();
        out += specifier;
        lastLetter = specifier.back();
        return true;
    };
    for (std::size_t pos = 0; pos < format.size();) {
        if (format[pos] != '%') {
            literal += format[pos++];
            continue;
        }
        Conversion c = ParseConversion(format, pos);
        if (c.length == 0) return std::nullopt;
        pos += c.length;
        if (const Specifier* specifier = Find(kSpecifiers, c.letter)) {
            if (!put(specifier->For(c.flag))) return std::nullopt;
        } else if (const Literal* text = Find(kLiterals, c.letter)) {
            literal += text->text;
        } else if (const Expansion* expansion = Find(kExpansions, c.letter)) {
            if (c.letter == 'r' && !allowAmpmExpansion) return std::nullopt;
            const std::string_view inner = c.letter == 'r' ? ampmFormat : expansion->format;
            auto translated = Translate(inner, dateSeparator, timeSeparator, ampmFormat, false);
            if (!translated || translated->empty() || !put(*translated)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    out += QuoteLiteral(literal, dateSeparator, timeSeparator);
    return out;
}

}  // namespace

std::string StrftimeSeparator(std::string_view format) {
    std::size_t percent = format.find('%');
    if (percent == std::string_view::npos) return {};
    Conversion conversion = ParseConversion(format, percent);
    std::size_t next = percent + conversion.length;
    if (conversion.length == 0 || next >= format.size()) return {};
    char c = format[next];
    if (c == '%' || c == ' ' || IsAsciiLetter(c) || (c >= '0' && c <= '9')) return {};
    return std::string(1, c);
}

std::string StrftimeWithoutSeconds(std::string_view format) {
    std::string result;
    std::size_t literalStart =
        0;  // start of the literal run in `result` before the next conversion
    for (std::size_t pos = 0; pos < format.size();) {
        if (format[pos] != '%') {
            result += format[pos++];
            continue;
        }
        Conversion conversion = ParseConversion(format, pos);
        if (conversion.length == 0) {
            result.append(format.substr(pos));
            break;
        }
        if (conversion.letter == 'S') {
            result.erase(literalStart);
        } else {
            result.append(format.substr(pos, conversion.length));
        }
        pos += conversion.length;
        literalStart = result.size();
    }
    return result;
}

std::optional<std::string> TranslateStrftimeFormat(std::string_view strftime_format,
                                                   std::string_view dateSeparator,
                                                   std::string_view timeSeparator,
                                                   std::string_view ampmFormat) {
    return Translate(strftime_format, dateSeparator, timeSeparator, ampmFormat, true);
}

}  // namespace lomtrak
