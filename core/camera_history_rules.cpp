/*
 * Turns single camera checks into what the history keeps and shows: hourly summaries,
 * availability, a strip of hours and runs of one picture, with passwords masked in addresses and
 * messages. AddToHour builds the kind of summary that StripOf merges through MarkStrip; both
 * AddToHour and MarkStrip change the object passed in. HistoryAddress and ScrubPasswords both rest
 * on PasswordSpans, so a new place for passwords is added there once.
 */
#include "core/camera_history_rules.h"

#include <algorithm>
#include <vector>

#include "core/ascii.h"
#include "core/web_address.h"

namespace lomtrak {

namespace {

constexpr std::string_view kHidden = "***";
constexpr std::string_view kPasswordKeys[] = {"password", "pwd", "pass", "passwd", "heslo"};

// Only the given key is folded, so the entries of kPasswordKeys must be lower case. The size test
// comes first because std::equal reads as many characters of key as k has.
bool IsPasswordKey(std::string_view key) {
    return std::any_of(std::begin(kPasswordKeys), std::end(kPasswordKeys),
                       [key](std::string_view k) {
                           return k.size() == key.size() &&
                                  std::equal(k.begin(), k.end(), key.begin(),
                                             [](char a, char b) { return a == FoldAscii(b); });
                       });
}

// A piece of `address` that holds a password: [begin, end).
struct Span {
    std::size_t begin;
    std::size_t end;
};

// Spans come in rising order without overlap, as HistoryAddress needs: the user part, then the
// query values. For "pwd=x&n=1" starting at 20 the span is [24, 25).
std::vector<Span> PasswordSpans(std::string_view address) {
    std::vector<Span> spans;
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    if (!authority) return spans;
    if (authority->userInfo) {
        const std::string_view user = *authority->userInfo;
        const std::size_t colon = user.find(':');
        if (colon != std::string_view::npos) {
            const auto at = static_cast<std::size_t>(user.data() - address.data());
            spans.push_back({at + colon + 1, at + user.size()});
        }
    }
    const std::size_t hostEnd =
        static_cast<std::size_t>(authority->host.data() - address.data()) + authority->host.size();
    // Searching from the end of the host keeps a '?' in the user part from being taken for the
    // start of the query.
    const std::size_t query = address.find('?', hostEnd);
    if (query == std::string_view::npos) return spans;
    const std::size_t end = std::min(address.find('#', query), address.size());
    std::size_t start = query + 1;
    while (start < end) {
        std::size_t stop = address.find_first_of("&;", start);
        // A separator after '#' belongs to the fragment, so the last pair stops at end.
        if (stop == std::string_view::npos || stop > end) stop = end;
        const std::string_view pair = address.substr(start, stop - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && equals + 1 < pair.size() &&
            IsPasswordKey(pair.substr(0, equals))) {
            spans.push_back({start + equals + 1, stop});
        }
        start = stop + 1;
    }
    return spans;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = FoldAscii(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decodes only a '%' followed by two hex digits and copies any other as it stands: "a%3ab"
        // gives "a:b", "5%" stays.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

std::string PercentEncoded(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
            c == '~') {
            encoded += c;
        } else {
            // Unsigned, because a negative char would shift to a negative index into kDigits.
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

void ReplaceAll(std::string& text, std::string_view what) {
    // An empty password, as in a user part ending in its colon, would match at every position and
    // the loop would never end.
    if (what.empty()) return;
    // Going on after the inserted mask keeps a password such as "*" from matching the mask itself
    // forever.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + kHidden.size())) {
        text.replace(at, what.size(), kHidden);
    }
}

}  // namespace

std::optional<CameraHistoryState> StateOfCode(std::int64_t code) {
    if (code < 0 || code >= kCameraHistoryStates) return std::nullopt;
    return static_cast<CameraHistoryState>(code);
}

void AddToHour(HourSummary& summary, const HistoryCheck& check) {
    // Read before the count rises: in an empty summary worst is no result yet, so the first state
    // replaces it.
    const bool first = summary.checks == 0;
    summary.worst = first ? check.state : Worse(summary.worst, check.state);
    ++summary.checks;
    if (IsFresh(check.state)) {
        ++summary.fresh;
        // The latest time wins even when checks come out of order, whereas lastHash takes the last
        // one added.
        if (!summary.lastFresh || *summary.lastFresh <= check.time) summary.lastFresh = check.time;
    }
    if (!check.pictureHash.empty()) summary.lastHash = check.pictureHash;
}

RetentionCutoffs RetentionAt(std::int64_t now) {
    return {now - kCheckRowsKept, HourOf(now - kHourRowsKept)};
}

std::optional<int> AvailabilityPercent(std::int64_t checks, std::int64_t fresh) {
    if (checks <= 0) return std::nullopt;
    // Rounds down, so 199 fresh of 200 is 99, and 100 needs every check to be fresh.
    return static_cast<int>(std::clamp<std::int64_t>(fresh, 0, checks) * 100 / checks);
}

std::string AvailabilityText(std::optional<int> percent) {
    if (!percent) return std::string(kNoAvailability);
    return std::to_string(*percent) + " %";
}

void MarkStrip(HourStrip& strip, std::int64_t now, std::int64_t hour, CameraHistoryState worst) {
    // Slot 0 is the hour FirstHourOf gives. Hours outside the strip are ignored, and a second mark
    // for an hour keeps the worse state.
    const std::int64_t slot = hour - FirstHourOf(now, kDayHours);
    if (slot < 0 || slot >= kDayHours) return;
    auto& mark = strip[static_cast<std::size_t>(slot)];
    mark = mark ? Worse(*mark, worst) : worst;
}

HourStrip StripOf(std::int64_t now, std::span<const HourSummary> hours) {
    HourStrip strip;
    for (const HourSummary& summary : hours) {
        // A summary without checks has no real worst state, so its slot stays empty.
        if (summary.checks > 0) MarkStrip(strip, now, summary.hour, summary.worst);
    }
    return strip;
}

PictureRun NextRun(const PictureRun& run, const HistoryCheck& check) {
    if (check.notModified && !run.hash.empty()) {
        PictureRun next = run;
        ++next.sameCount;
        return next;
    }
    // Must precede the comparison: before the first picture run.hash is empty too, and a failure
    // would count as the same picture.
    if (check.pictureHash.empty()) return run;
    if (check.pictureHash == run.hash) {
        PictureRun next = run;
        ++next.sameCount;
        return next;
    }
    return {check.pictureHash, check.time, check.time, 1};
}

std::string HistoryAddress(std::string_view address) {
    const std::vector<Span> spans = PasswordSpans(address);
    std::string kept;
    std::size_t from = 0;
    for (const Span& span : spans) {
        kept.append(address.substr(from, span.begin - from));
        kept += kHidden;
        from = span.end;
    }
    kept.append(address.substr(from));
    return kept;
}

std::string ScrubPasswords(std::string_view text, std::string_view address) {
    std::string scrubbed(text);
    for (const Span& span : PasswordSpans(address)) {
        const std::string_view written = address.substr(span.begin, span.end - span.begin);
        // The text may spell the password as the address does, decoded, or encoded anew: "a%3ab"
        // is also sought as "a:b" and "a%3Ab".
        const std::string decoded = PercentDecoded(written);
        ReplaceAll(scrubbed, written);
        ReplaceAll(scrubbed, decoded);
        ReplaceAll(scrubbed, PercentEncoded(decoded));
    }
    return scrubbed;
}

}  // namespace lomtrak
