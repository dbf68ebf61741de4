/*
 * Finds the first body in multipart data that arrives bit by bit. MultipartBoundary takes the
 * delimiter's text from the content type, and FirstMultipartPart looks for it in the bytes
 * received so far, then walks forward over the delimiter line, the header lines and the body.
 * Wherever the bytes run out it returns nullopt. Nothing is kept between calls, and the result is
 * an offset and a size within the caller's buffer.
 */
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

std::optional<MultipartPart> FirstMultipartPart(std::string_view received,
                                                std::string_view boundary) {
    if (boundary.empty()) return std::nullopt;
    std::string delimiter = "--" + std::string(boundary);
    std::size_t first = received.find(delimiter);
    // A boundary given as "--frame" is first looked for as "----frame"; only when that is not
    // there is "--frame" itself the delimiter.
    if (first == std::string_view::npos && boundary.substr(0, 2) == "--") {
        delimiter = std::string(boundary);
        first = received.find(delimiter);
    }
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t lineEnd = received.find('\n', first + delimiter.size());
    if (lineEnd == std::string_view::npos) return std::nullopt;
    // The part's headers end at an empty line.
    const std::size_t headersStart = lineEnd + 1;
    std::size_t bodyStart = std::string_view::npos;
    for (std::size_t at = headersStart; at < received.size();) {
        const std::size_t end = received.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = received.substr(at, end - at);
        if (line.empty() || line == "\r") {
            bodyStart = end + 1;
            break;
        }
        at = end + 1;
    }
    if (bodyStart == std::string_view::npos) return std::nullopt;
    if (const auto length =
            ContentLength(received.substr(headersStart, bodyStart - headersStart))) {
        // bodyStart is at most received.size(), so the subtraction cannot wrap, while bodyStart +
        // *length could with a huge length.
        if (received.size() - bodyStart < *length) return std::nullopt;
        return MultipartPart{bodyStart, *length};
    }
    std::size_t next = received.find(delimiter, bodyStart);
    if (next == std::string_view::npos) return std::nullopt;
    // The line break before the delimiter belongs to it.
    if (next > bodyStart && received[next - 1] == '\n') --next;
    // With the body at 40 and "abc\r\n--frame" there, next goes from 45 to 43 and the size is 3.
    // The test against bodyStart keeps an empty body at size 0.
    if (next > bodyStart && received[next - 1] == '\r') --next;
    return MultipartPart{bodyStart, next - bodyStart};
}

}  // namespace lomtrak
