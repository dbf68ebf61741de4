#include "core/date_time_format.h"

#include <algorithm>
#include <cstdlib>

#include "core/ascii.h"

namespace lomtrak {
namespace {

// The top-level format plus one level of regional formats, as Delphi allows; deeper
// references give nothing. This is what keeps a regional format containing c or t finite.
constexpr int kMaxNesting = 2;

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ToUpperAscii(text[pos + i]) != prefix[i]) return false;
    }
    return true;
}

// 0 = Sunday, for the proleptic Gregorian calendar (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    long long y = year;
    if (month < 3) --y;
    // Floor division keeps negative years right.
    auto floorDiv = [](long long a, long long b) { return a / b - ((a % b != 0) && (a < 0)); };
    long long w =
        y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) + kOffsets[month - 1] + day;
    return static_cast<int>(((w % 7) + 7) % 7);
}

class Formatter {
public:
    // `copied`, when given, collects the letters of the top-level format copied as text.
    Formatter(const Moment& moment, const FormatSettings& settings, std::string* copied = nullptr)
        : moment_(moment), settings_(settings), copied_(copied) {}

    std::string Run(std::string_view format) {
        Append(format.empty() ? std::string_view("c") : format, 0);
        return std::move(out_);
    }

private:
    bool Full() const { return copied_ == nullptr && out_.size() >= kMaxFormattedLength; }

    void NoteCopiedLetter(char letter, int level) {
        if (copied_ != nullptr && level == 0) copied_->push_back(letter);
    }

    void Put(std::string_view text) {
        out_.append(
            text.substr(0, kMaxFormattedLength - std::min(out_.size(), kMaxFormattedLength)));
    }

    void PutNumber(long long value, std::size_t minDigits) {
        std::string digits = std::to_string(value < 0 ? -value : value);
        if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
        if (value < 0) digits.insert(0, 1, '-');
        Put(digits);
    }

    static std::string_view Name(const auto& names, int oneBased) {
        if (oneBased < 1 || oneBased > static_cast<int>(names.size())) return {};
        return names[static_cast<std::size_t>(oneBased - 1)];
    }

    std::string_view ShortDayName() const {
        return settings_.shortDayNames[DayOfWeek(moment_.year, moment_.month, moment_.day)];
    }
    std::string_view LongDayName() const {
        return settings_.longDayNames[DayOfWeek(moment_.year, moment_.month, moment_.day)];
    }

    // Whether an h run ending at `pos` is on the 12-hour clock: the first a outside quotes after
    // it must begin am/pm, a/p or ampm, and no h (quoted or not) may come first.
    static bool AmPmFollows(std::string_view format, std::size_t pos) {
        char quote = 0;
        for (; pos < format.size(); ++pos) {
            char c = format[pos];
            if (c == 'h' || c == 'H') return false;
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'a' || c == 'A') {
                return StartsWithNoCase(format, pos, "AM/PM") ||
                       StartsWithNoCase(format, pos, "A/P") ||
                       StartsWithNoCase(format, pos, "AMPM");
            }
        }
        return false;
    }

    void Append(std::string_view format, int level) {
        if (level >= kMaxNesting) return;
        char lastLetter = ' ';    // upper case; only letters outside quotes count
        bool twelveHour = false;  // am/pm, a/p or ampm formatted earlier at this level
        std::size_t pos = 0;
        while (pos < format.size() && !Full()) {
            const char starter = format[pos];
            char token = ToUpperAscii(starter);
            if (IsAsciiLetter(starter)) {
                if (token == 'M' && lastLetter == 'H') token = 'N';
                lastLetter = token;
            }
            pos += AppendRun({format, pos, RunLength(format, pos), token, level}, twelveHour);
        }
    }

    // A run continues only while the very same byte repeats ("Dd" is two runs). Only letters
    // form runs; measuring others would make a long run of "/" quadratic.
    static std::size_t RunLength(std::string_view format, std::size_t pos) {
        std::size_t count = 1;
        if (IsAsciiLetter(format[pos])) {
            while (pos + count < format.size() && format[pos + count] == format[pos]) ++count;
        }
        return count;
    }

    struct LetterRun {
        std::string_view format;
        std::size_t pos;
        std::size_t count;  // bytes of the run of one letter
        char token;         // the specifier the run stands for
        int level;          // how deep in formats of the regional settings
    };

    // Appends what the run gives; returns how many bytes of the format it used.
    std::size_t AppendRun(const LetterRun& run, bool& twelveHour) {
        const std::size_t count = run.count;
        switch (run.token) {
            case 'Y':
                AppendYear(count);
                break;
            case 'M':
                AppendMonth(count);
                break;
            case 'D':
                AppendDay(count, run.level);
                break;
            case 'E':
                PutNumber(moment_.year, count == 1 ? 1 : 2);
                break;
            case 'G':
                Put(count == 1 ? settings_.shortEraName : settings_.longEraName);
                break;
            case 'H':
                AppendHour(count, twelveHour || AmPmFollows(run.format, run.pos + count));
                break;
            case 'N':
                PutNumber(moment_.minute, std::min<std::size_t>(count, 2));
                break;
            case 'S':
                PutNumber(moment_.second, std::min<std::size_t>(count, 2));
                break;
            case 'Z':
                PutNumber(moment_.millisecond, std::min<std::size_t>(count, 3));
                break;
            case 'T':
                Append(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat,
                       run.level + 1);
                break;
            case 'C':
                AppendDateAndTime(run.level);
                break;
            case 'A': {
                const std::size_t used = AppendAmPmOrDayName(run.format, run.pos, twelveHour);
                if (used == 1) NoteCopiedLetter(run.format[run.pos], run.level);
                return used;
            }
            case '/':
                Put(settings_.dateSeparator);
                break;
            case ':':
                Put(settings_.timeSeparator);
                break;
            case '\'':
            case '"':
                return AppendQuoted(run.format, run.pos);
            default:
                return AppendCopied(run.format[run.pos], run.level);
        }
        return count;
    }

    void AppendYear(std::size_t count) {
        if (count <= 2) {
            PutNumber(((moment_.year % 100) + 100) % 100, 2);
        } else {
            PutNumber(moment_.year, 4);
        }
    }

    void AppendMonth(std::size_t count) {
        if (count <= 2) {
            PutNumber(moment_.month, count);
        } else {
            Put(Name(count == 3 ? settings_.shortMonthNames : settings_.longMonthNames,
                     moment_.month));
        }
    }

    void AppendDay(std::size_t count, int level) {
        switch (count) {
            case 1:
            case 2:
                PutNumber(moment_.day, count);
                break;
            case 3:
                Put(ShortDayName());
                break;
            case 4:
                Put(LongDayName());
                break;
            case 5:
                Append(settings_.shortDateFormat, level + 1);
                break;
            default:
                Append(settings_.longDateFormat, level + 1);
                break;
        }
    }

    void AppendHour(std::size_t count, bool twelveHour) {
        int hour = moment_.hour;
        if (twelveHour) {
            if (hour == 0) {
                hour = 12;
            } else if (hour > 12) {
                hour -= 12;
            }
        }
        PutNumber(hour, std::min<std::size_t>(count, 2));
    }

    // c: the short date, and the long time unless it is midnight.
    void AppendDateAndTime(int level) {
        Append(settings_.shortDateFormat, level + 1);
        if (moment_.hour != 0 || moment_.minute != 0 || moment_.second != 0) {
            Put(" ");
            Append(settings_.longTimeFormat, level + 1);
        }
    }

    // Up to the matching quote, or to the end when it is missing; returns the bytes used.
    std::size_t AppendQuoted(std::string_view format, std::size_t pos) {
        const std::size_t close = format.find(format[pos], pos + 1);
        const std::size_t end = close == std::string_view::npos ? format.size() : close;
        Put(format.substr(pos + 1, end - pos - 1));
        return close == std::string_view::npos ? end - pos : end - pos + 1;
    }

    // A byte that begins no specifier is copied on its own.
    std::size_t AppendCopied(char c, int level) {
        Put(std::string_view(&c, 1));
        if (IsAsciiLetter(c)) NoteCopiedLetter(c, level);
        return 1;
    }

    // Handles an a at `pos`; returns how many bytes it used.
    std::size_t AppendAmPmOrDayName(std::string_view format, std::size_t pos, bool& twelveHour) {
        const bool afterNoon = moment_.hour >= 12;
        if (StartsWithNoCase(format, pos, "AM/PM")) {
            Put(format.substr(afterNoon ? pos + 3 : pos, 2));  // the letters as written
            twelveHour = true;
            return 5;
        }
        if (StartsWithNoCase(format, pos, "A/P")) {
            Put(format.substr(afterNoon ? pos + 2 : pos, 1));
            twelveHour = true;
            return 3;
        }
        if (StartsWithNoCase(format, pos, "AMPM")) {
            Put(afterNoon ? settings_.timePmString : settings_.timeAmString);
            twelveHour = true;
            return 4;
        }
        if (StartsWithNoCase(format, pos, "AAAA")) {
            Put(LongDayName());
            return 4;
        }
        if (StartsWithNoCase(format, pos, "AAA")) {
            Put(ShortDayName());
            return 3;
        }
        Put(format.substr(pos, 1));
        return 1;
    }

    const Moment& moment_;
    const FormatSettings& settings_;
    std::string* copied_;
    std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view format, const Moment& moment,
                           const FormatSettings& settings) {
    return Formatter(moment, settings).Run(format);
}

std::string CopiedLetters(std::string_view format) {
    // Which letters are copied depends on neither the moment nor the regional texts.
    static const FormatSettings kNoSettings;
    std::string copied;
    Formatter(Moment{}, kNoSettings, &copied).Run(format);
    return copied;
}

}  // namespace lomtrak
