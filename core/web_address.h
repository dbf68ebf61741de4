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
// Every view lies inside the address given.
struct WebAuthority {
    // Before the last '@' of the user part, without it; nothing when the address names no user.
    std::optional<std::string_view> userInfo;
    // The server with its port as written, after the user part up to the end of the authority:
    // "[::1]:8080", "cam".
    std::string_view server;
    // The server's name: an IPv6 address without its brackets; empty when the address names
    // none. It ends at a port's colon, and also at a backslash, which a Windows user may have
    // typed for a slash (the address is then not valid, see WebAddressFaultOf).
    std::string_view host;
    // What follows the server's colon as written (the digits of a valid port); nothing without
    // a colon.
    std::optional<std::string_view> port;
};

// The authority of `address`: what follows the "//" right after the scheme's colon. Nothing
// when the address has no scheme or no "//" after it.
//
// Where it ends: a user part may hold '/', '?', '#' and '@' (a password typed as it is), a
// path, query or fragment may hold '@'. The user part runs to the last '@' before the first
// '/', '?' or '#' that follows the first '@', unless that first '@' comes after a '/', '?' or
// '#' and what stands before that character reads as a server ("cam", "cam:8080", "[::1]:81"):
// then the '@' is the path's and there is no user part. The authority then runs to the first
// '/', '?' or '#' after the user part. So "http://u:S3cret#Pw@cam/x" names the user "u" of the
// server "cam", and "http://cam/a@b.jpg" the server "cam". The one reading this cannot tell
// apart: a password of digits before its '/', '?' or '#' ("u:12/34@cam") reads as a port.
std::optional<WebAuthority> AuthorityOf(std::string_view address);
// The server of `address` as AuthorityOf reads it; empty when the address names none.
std::string_view HostOf(std::string_view address);

// What stands in the way of requesting a web address with a server.
enum class WebAddressFault {
    kNone,
    kNoServer,  // no "//" after the scheme, or no server after it
    // Not a URL: a server name with a character no server has (a space, a backslash, '!', '%')
    // or with a label that is empty or begins or ends with '-', an IPv6 address without its
    // ']' or with characters no IPv6 address has, anything but a port after the server, a
    // port that is neither empty (the scheme's own) nor a number from 1 to 65535. A name in
    // other letters than ASCII is left to the IDNA rules of whoever requests it.
    kInvalid,
};
// The fault of `address` read as AuthorityOf reads it; the scheme is not looked at.
WebAddressFault WebAddressFaultOf(std::string_view address);

}  // namespace lomtrak
