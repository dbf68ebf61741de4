#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// The scheme that starts `text` as URLs write it ("http" of "http://server/..."): a letter,
// then letters, digits, '+', '-' and '.', up to the first colon. One letter before the colon is
// a drive ("C:\..."), not a scheme. Empty when `text` starts with no scheme. Works alike on
// CP1250 and UTF-8 text, as a scheme is ASCII.
std::string_view SchemeOf(std::string_view text);

// The "user:password@host:port" part of "scheme://user:password@host:port/path?query#part".
// Both views lie inside the address given.
struct WebAuthority {
    // Before the last '@', without it; nothing when the address names no user.
    std::optional<std::string_view> userInfo;
    // The server: an IPv6 address without its brackets; empty when the address names none.
    std::string_view host;
};

// The authority of `address`, which runs from the "//" right after the scheme's colon to the
// first '/', '?' or '#', as Qt's QUrl (which makes the camera check's requests) reads it. The
// host ends at a port's colon, and also at a backslash, which a Windows user may have typed for
// a slash. Nothing when the address has no scheme or no "//" after it.
std::optional<WebAuthority> AuthorityOf(std::string_view address);
// The server of `address` as AuthorityOf reads it; empty when the address names none.
std::string_view HostOf(std::string_view address);

}  // namespace lomtrak
