#include "core/web_address.h"

#include <algorithm>

#include "core/ascii.h"

namespace lomtrak {

std::string_view SchemeOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(text.front())) return {};
    const std::string_view scheme = text.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view();
}

std::optional<WebAuthority> AuthorityOf(std::string_view address) {
    const std::string_view scheme = SchemeOf(address);
    if (scheme.empty()) return std::nullopt;
    std::string_view rest = address.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    WebAuthority authority;
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        authority.userInfo = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 address; without its closing bracket the rest is taken for it.
        authority.host = rest.substr(1, rest.find(']') - 1);
    } else {
        authority.host = rest.substr(0, rest.find_first_of(":\\"));
    }
    return authority;
}

std::string_view HostOf(std::string_view address) {
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    return authority ? authority->host : std::string_view();
}

}  // namespace lomtrak
