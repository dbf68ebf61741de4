#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// UTF-8 to CP1250. Returns nothing for malformed UTF-8 and for any character CP1250 cannot hold.
std::optional<std::string> Utf8ToCp1250(std::string_view utf8);

}  // namespace lomtrak
