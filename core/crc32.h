#pragma once

#include <cstdint>
#include <string_view>

namespace lomtrak {

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, initial and final value
// 0xFFFFFFFF): Crc32("123456789") is 0xCBF43926. `previous` continues a checksum over bytes
// handed out in pieces.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous = 0);
// The same a table lookup at a time, on any processor; Crc32 folds long runs where the
// processor can.
std::uint32_t Crc32Portable(std::string_view bytes, std::uint32_t previous = 0);

}  // namespace lomtrak
