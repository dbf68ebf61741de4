#pragma once

#include <QUrl>
#include <string_view>

namespace lomtrak::ui {

// The URL of a web address as the core reads its server: the user part (up to the last '@',
// core/web_address.h) goes to QUrl apart, so that a password holding '#', '/', '?' or '@' is
// sent percent-encoded and never taken for the server. Invalid when the core finds no server
// or QUrl does not read the same one.
QUrl WebUrl(std::string_view address);

}  // namespace lomtrak::ui
