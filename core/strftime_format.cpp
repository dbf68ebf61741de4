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
        const bool unpadded = c.flag == '-' || c.flag == '_';
        bool ok = true;
        switch (c.letter) {
            case 'd':
                ok = put(unpadded ? "d" : "dd");
                break;
            case 'e':
                ok = put(c.flag == '0' ? "dd" : "d");
                break;
            case 'm':
                ok = put(unpadded ? "m" : "mm");
                break;
            case 'b':
            case 'h':
                ok = put("mmm");
                break;
            case 'B':
                ok = put("mmmm");
                break;
            case 'a':
                ok = put("ddd");
                break;
            case 'A':
                ok = put("dddd");
                break;
            case 'y':
                ok = put("yy");
                break;
            case 'Y':
                ok = put("yyyy");
                break;
            case 'H':
            case 'I':
                ok = put(unpadded ? "h" : "hh");
                break;
            case 'k':
            case 'l':
                ok = put(c.flag == '0' ? "hh" : "h");
                break;
            case 'M':
                ok = put(unpadded ? "n" : "nn");
                break;
            case 'S':
                ok = put(unpadded ? "s" : "ss");
                break;
            case 'p':
            case 'P':
                ok = put("ampm");
                break;
            case 'n':
                literal += '\n';
                break;
            case 't':
                literal += '\t';
                break;
            case '%':
                literal += '%';
                break;
            case 'R':
            case 'T':
            case 'D':
            case 'F':
            case 'r': {
                if (c.letter == 'r' && !allowAmpmExpansion) return std::nullopt;
                std::string_view expansion = c.letter == 'R'   ? "%H:%M"
                                             : c.letter == 'T' ? "%H:%M:%S"
                                             : c.letter == 'D' ? "%m/%d/%y"
                                             : c.letter == 'F' ? "%Y-%m-%d"
                                                               : ampmFormat;
                auto inner = Translate(expansion, dateSeparator, timeSeparator, ampmFormat, false);
                if (!inner || inner->empty()) return std::nullopt;
                ok = put(*inner);
                break;
            }
            default:
                return std::nullopt;
        }
        if (!ok) return std::nullopt;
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
