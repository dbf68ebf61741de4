#include "core/web_address.h"

#include <algorithm>

#include "core/ascii.h"

namespace lomtrak {

namespace {

// Where the authority may end: the first '/', '?' or '#' from `from` on, or npos. A loop of its
// own: find_first_of looks each byte up in the set with a library call.
std::size_t FindAuthorityEnd(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' || c == '?' || c == '#') return i;
    }
    return std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (FoldAscii(c) >= 'a' && FoldAscii(c) <= 'f'); }

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// "cam", "cam:8080", "[::1]:81": a server name and a port of at least one digit.
bool ReadsAsServer(std::string_view text) {
    std::size_t colon = 0;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        colon = close + 1;
        if (colon == text.size()) return true;
        if (text[colon] != ':') return false;
    } else {
        colon = text.find(':');
        if (colon == std::string_view::npos) return true;
    }
    const std::string_view port = text.substr(colon + 1);
    return !port.empty() && AllDigits(port);
}

// Labels of letters, digits, '-' and '_', none empty nor beginning or ending with '-'; one dot
// may end the name. Bytes above ASCII are letters of an international name. One pass: the list
// check reads every row's address.
bool IsValidName(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    char previous = '.';
    for (char c : name) {
        if (c == '.') {
            if (previous == '.' || previous == '-') return false;
        } else if (c == '-') {
            if (previous == '.') return false;
        } else if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' &&
                   static_cast<unsigned char>(c) < 0x80) {
            return false;
        }
        previous = c;
    }
    return previous != '.' && previous != '-';
}

// Hex digits, colons and the dots of an IPv4 tail, at least one colon; a zone ("%25eth0") may
// follow.
bool IsValidIpv6(std::string_view address) {
    const std::size_t zone = address.find('%');
    const std::string_view bare = address.substr(0, zone);
    const bool valid = std::all_of(bare.begin(), bare.end(),
                                   [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
    if (!valid || bare.find(':') == std::string_view::npos) return false;
    if (zone == std::string_view::npos) return true;
    const std::string_view name = address.substr(zone + 1);
    return name.size() > 2 && name.substr(0, 2) == "25" &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return IsAsciiLetter(c) || IsDigit(c) || c == '%' || c == '-' || c == '.' ||
                      c == '_' || c == '~';
           });
}

bool IsValidPort(std::string_view port) {
    if (port.empty()) return true;
    if (!AllDigits(port)) return false;
    long value = 0;
    for (char c : port) {
        value = value * 10 + (c - '0');
        if (value > 65535) return false;
    }
    return value > 0;
}

}  // namespace

std::string_view SchemeOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(text.front())) return {};
    const std::string_view scheme = text.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view();
}

namespace {

// What AuthorityOf finds, in plain views: inlined where it is read, it stays in registers,
// while an optional WebAuthority is built on the stack and copied in pieces that stall the
// processor on every address the list check reads.
struct AuthorityParts {
    bool found = false;
    bool hasUser = false;
    std::string_view userInfo;
    std::string_view server;
    std::string_view host;
    std::size_t hostEnd = 0;  // where the host's part of `server` ends
};

[[gnu::always_inline]] inline AuthorityParts SplitAuthority(std::string_view address) {
    AuthorityParts parts;
    const std::string_view scheme = SchemeOf(address);
    if (scheme.empty()) return parts;
    std::string_view rest = address.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return parts;
    rest.remove_prefix(2);
    parts.found = true;
    const std::size_t firstAt = rest.find('@');
    const std::size_t firstEnd = FindAuthorityEnd(rest);
    if (firstAt != std::string_view::npos &&
        (firstAt < firstEnd || !ReadsAsServer(rest.substr(0, firstEnd)))) {
        const std::size_t end = FindAuthorityEnd(rest, firstAt);
        const std::size_t lastAt = rest.substr(0, end).rfind('@');
        parts.hasUser = true;
        parts.userInfo = rest.substr(0, lastAt);
        rest.remove_prefix(lastAt + 1);
    }
    // Without a user part the authority ends where the first search stopped.
    const std::string_view server =
        rest.substr(0, parts.hasUser ? FindAuthorityEnd(rest) : firstEnd);
    parts.server = server;
    if (!server.empty() && server.front() == '[') {
        // An IPv6 address; without its closing bracket the rest is taken for it.
        const std::size_t close = server.find(']');
        parts.host = server.substr(1, close - 1);
        parts.hostEnd = std::min(close, server.size() - 1) + 1;
    } else {
        parts.hostEnd =
            static_cast<std::size_t>(std::find_if(server.begin(), server.end(),
                                                  [](char c) { return c == ':' || c == '\\'; }) -
                                     server.begin());
        parts.host = server.substr(0, parts.hostEnd);
    }
    return parts;
}

}  // namespace

std::optional<WebAuthority> AuthorityOf(std::string_view address) {
    const AuthorityParts parts = SplitAuthority(address);
    if (!parts.found) return std::nullopt;
    WebAuthority authority;
    if (parts.hasUser) authority.userInfo = parts.userInfo;
    authority.server = parts.server;
    authority.host = parts.host;
    if (parts.hostEnd < parts.server.size() && parts.server[parts.hostEnd] == ':') {
        authority.port = parts.server.substr(parts.hostEnd + 1);
    }
    return authority;
}

std::string_view HostOf(std::string_view address) {
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    return authority ? authority->host : std::string_view();
}

WebAddressFault WebAddressFaultOf(std::string_view address) {
    const AuthorityParts authority = SplitAuthority(address);
    if (!authority.found || authority.host.empty()) return WebAddressFault::kNoServer;
    const std::string_view server = authority.server;
    if (server.front() == '[') {
        if (server.find(']') == std::string_view::npos || !IsValidIpv6(authority.host)) {
            return WebAddressFault::kInvalid;
        }
    } else if (!IsValidName(authority.host)) {
        return WebAddressFault::kInvalid;
    }
    // Only a port may follow the server's name.
    const std::string_view after = server.substr(authority.hostEnd);
    if (!after.empty() && (after.front() != ':' || !IsValidPort(after.substr(1)))) {
        return WebAddressFault::kInvalid;
    }
    return WebAddressFault::kNone;
}

}  // namespace lomtrak
