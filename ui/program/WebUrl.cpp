/*
 * Cuts the user part out of the address, lets QUrl parse the rest, puts name and password back
 * through setters, then compares hosts.
 */
#include "ui/program/WebUrl.h"

#include <optional>
#include <string>

#include "core/web_address.h"

namespace lomtrak::ui {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QUrl WebUrl(std::string_view address) {
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    if (!authority) return {};
    // The part must view address's own buffer, or the pointer subtraction means nothing.
    const auto offset = [address](std::string_view part) {
        return static_cast<std::size_t>(part.data() - address.data());
    };
    std::string bare(address);
    if (authority->userInfo) {
        bare = std::string(address.substr(0, offset(*authority->userInfo))) +
               std::string(address.substr(offset(authority->server)));
    }
    QUrl url(QString::fromStdString(bare), QUrl::TolerantMode);
    if (authority->userInfo) {
        const std::string_view user = *authority->userInfo;
        // The first colon splits: "jan:a:b" gives the password "a:b"; without a colon the whole
        // part is the name.
        const std::size_t colon = user.find(':');
        url.setUserName(Utf8(user.substr(0, colon)), QUrl::TolerantMode);
        if (colon != std::string_view::npos) {
            url.setPassword(Utf8(user.substr(colon + 1)), QUrl::TolerantMode);
        }
    }
    // The core's host goes through QUrl too, which lowers its letter case, so "Example.COM" still
    // equals the parsed "example.com".
    QUrl server;
    server.setHost(Utf8(authority->host), QUrl::TolerantMode);
    if (!url.isValid() || server.host().isEmpty() || url.host() != server.host()) return {};
    return url;
}

}  // namespace lomtrak::ui
