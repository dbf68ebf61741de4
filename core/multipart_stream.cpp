#include "core/multipart_stream.h"

#include <algorithm>
#include <charconv>

#include "core/ascii.h"

namespace lomtrak {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Lines are cut at '\n', so one that ended in CRLF still carries its '\r' here.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of the part's Content-Length header, if it has a valid one.
std::optional<std::size_t> ContentLength(std::string_view headers) {
    while (!headers.empty()) {
        // Without a '\n' find gives npos, and min makes the rest of the text the last line.
        const std::size_t end = std::min(headers.find('\n'), headers.size());
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(std::min(end + 1, headers.size()));
        constexpr std::string_view kName = "content-length:";
        if (!StartsWithNoCase(line, kName)) continue;
        const std::string_view value = Trim(line.substr(kName.size()));
        std::size_t length = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The number must fill the whole value: "12x", an empty value or one too large for size_t
        // is passed over, and the search goes on with the next line.
        if (ec == std::errc() && ptr == value.data() + value.size()) return length;
    }
    return std::nullopt;
}

}  // namespace

std::string MultipartBoundary(std::string_view contentType) {
    for (std::size_t at = contentType.find(';'); at != std::string_view::npos;
         at = contentType.find(';', at + 1)) {
        std::string_view parameter = Trim(contentType.substr(at + 1));
        parameter = parameter.substr(0, parameter.find(';'));
        constexpr std::string_view kName = "boundary=";
        if (!StartsWithNoCase(parameter, kName)) continue;
        std::string_view value = Trim(parameter.substr(kName.size()));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return {};
}

namespace {

constexpr std::size_t kSniffLength = 4096;
constexpr std::size_t kMaxBoundary = 70;  // as multipart allows
constexpr std::size_t kMaxPartHeaders = 16 * 1024;

bool IsBoundaryChar(char c) { return c > ' ' && c < 0x7F; }

bool IsHeaderLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return c > ' ' && c < 0x7F; });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

BodyKind SniffMultipart(std::string_view head, std::string* boundary) {
    const bool whole = head.size() >= kSniffLength;
    const BodyKind unsure = whole ? BodyKind::Other : BodyKind::NeedMore;
    head = head.substr(0, kSniffLength);
    const std::size_t lineEnd = head.find('\n');
    if (lineEnd == std::string_view::npos) {
        const bool boundarySoFar = std::all_of(head.begin() + 2, head.end(), IsBoundaryChar);
        return boundarySoFar && head.size() <= kMaxBoundary + 2 ? unsure : BodyKind::Other;
    }
    std::string_view first = head.substr(2, lineEnd - 2);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (first.empty() || first.size() > kMaxBoundary ||
        !std::all_of(first.begin(), first.end(), IsBoundaryChar)) {
        return BodyKind::Other;
    }
    int headers = 0;
    for (std::size_t at = lineEnd + 1;;) {
        const std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos) return unsure;
        std::string_view line = head.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (!IsHeaderLine(line)) return BodyKind::Other;
        ++headers;
        at = end + 1;
    }
    if (headers == 0) return BodyKind::Other;
    if (boundary != nullptr) *boundary = std::string(first);
    return BodyKind::Multipart;
}

}  // namespace

BodyKind SniffBody(std::string_view head, std::string* boundary) {
    while (!head.empty() && (head.front() == '\r' || head.front() == '\n')) head.remove_prefix(1);
    if (head.size() < 2) return BodyKind::NeedMore;
    if (StartsWith(head, "--")) return SniffMultipart(head, boundary);
    constexpr std::string_view kSignatures[] = {"\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n", "GIF87a",
                                                "GIF89a", "BM"};
    for (const std::string_view signature : kSignatures) {
        if (StartsWith(head, signature)) return BodyKind::Picture;
        if (head.size() < signature.size() && StartsWith(signature, head)) {
            return BodyKind::NeedMore;
        }
    }
    if (StartsWith(head, "RIFF")) {
        if (head.size() < 12) return BodyKind::NeedMore;
        if (head.substr(8, 4) == "WEBP") return BodyKind::Picture;
    } else if (head.size() < 4 && StartsWith("RIFF", head)) {
        return BodyKind::NeedMore;
    }
    return BodyKind::Other;
}

MultipartFirstPart::MultipartFirstPart(std::string_view boundary, std::size_t maxBytes)
    : delimiter_(StartsWith(boundary, "--") ? std::string(boundary) : "--" + std::string(boundary)),
      maxBytes_(maxBytes) {
    // A delimiter past the allowed length would make every byte cost that much to look at.
    if (boundary.empty() || boundary.size() > kMaxBoundary + 2) state_ = State::Malformed;
}

MultipartFirstPart::State MultipartFirstPart::Feed(std::string_view bytes) {
    std::string_view input = bytes;
    while (state_ == State::Reading && !input.empty()) {
        switch (phase_) {
            case Phase::Preamble:
                Preamble(input);
                break;
            case Phase::DelimiterLine:
                DelimiterLine(input);
                break;
            case Phase::Headers:
                Headers(input);
                break;
            case Phase::BodyByLength:
                BodyByLength(input);
                break;
            case Phase::BodyByDelimiter:
                BodyByDelimiter(input);
                break;
        }
        if (state_ == State::Reading && before_ > maxBytes_) state_ = State::TooLarge;
    }
    return state_;
}

void MultipartFirstPart::Preamble(std::string_view& input) {
    before_ += input.size();
    pending_.append(input);
    input = {};
    const std::size_t found = pending_.find(delimiter_);
    if (found == std::string::npos) {
        // Only a tail shorter than the delimiter (and the two dashes before it) can begin one.
        const std::size_t keep = delimiter_.size() + 1;
        if (pending_.size() > keep) pending_.erase(0, pending_.size() - keep);
        return;
    }
    dashedDelimiter_ = found >= 2 && pending_.compare(found - 2, 2, "--") == 0;
    rest_ = pending_.substr(found + delimiter_.size());
    pending_.clear();
    before_ -= rest_.size();
    input = rest_;
    phase_ = Phase::DelimiterLine;
}

void MultipartFirstPart::DelimiterLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::size_t taken = end == std::string_view::npos ? input.size() : end + 1;
    before_ += taken;
    input.remove_prefix(taken);
    if (end == std::string_view::npos) return;
    // The line break ending the delimiter line lets an empty header block end at once.
    pending_ = "\n";
    phase_ = Phase::Headers;
}

void MultipartFirstPart::Headers(std::string_view& input) {
    const std::size_t from = pending_.size() >= 2 ? pending_.size() - 2 : 0;
    pending_.append(input);
    before_ += input.size();
    input = {};
    std::size_t end = std::string::npos;
    for (std::size_t at = pending_.find('\n', from); at != std::string::npos;
         at = pending_.find('\n', at + 1)) {
        if (at + 1 < pending_.size() && pending_[at + 1] == '\n') {
            end = at + 2;
            break;
        }
        if (at + 2 < pending_.size() && pending_[at + 1] == '\r' && pending_[at + 2] == '\n') {
            end = at + 3;
            break;
        }
    }
    if (end == std::string::npos) {
        if (pending_.size() > kMaxPartHeaders) state_ = State::Malformed;
        return;
    }
    rest_ = pending_.substr(end);
    before_ -= rest_.size();
    const std::optional<std::size_t> length =
        ContentLength(std::string_view(pending_).substr(1, end - 1));
    pending_.clear();
    pending_.shrink_to_fit();
    input = rest_;
    if (length) {
        if (*length > maxBytes_) {
            state_ = State::TooLarge;
            return;
        }
        length_ = *length;
        part_.reserve(length_);
        phase_ = Phase::BodyByLength;
        if (length_ == 0) state_ = State::Complete;
    } else {
        phase_ = Phase::BodyByDelimiter;
    }
}

void MultipartFirstPart::BodyByLength(std::string_view& input) {
    const std::size_t taken = std::min(length_ - part_.size(), input.size());
    part_.append(input.substr(0, taken));
    input.remove_prefix(taken);
    if (part_.size() == length_) state_ = State::Complete;
}

void MultipartFirstPart::BodyByDelimiter(std::string_view& input) {
    // Bytes already looked at hold no delimiter but may hold its beginning.
    const std::size_t from =
        part_.size() >= delimiter_.size() ? part_.size() - delimiter_.size() + 1 : 0;
    part_.append(input);
    input = {};
    std::size_t found = part_.find(delimiter_, from);
    if (found == std::string::npos) {
        if (part_.size() > maxBytes_) state_ = State::TooLarge;
        return;
    }
    if (dashedDelimiter_ && found >= 2 && part_.compare(found - 2, 2, "--") == 0) found -= 2;
    // The line break before the delimiter belongs to it.
    if (found > 0 && part_[found - 1] == '\n') --found;
    if (found > 0 && part_[found - 1] == '\r') --found;
    part_.resize(found);
    if (part_.size() > maxBytes_) {
        state_ = State::TooLarge;
        return;
    }
    state_ = State::Complete;
}

}  // namespace lomtrak
