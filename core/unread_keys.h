#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {

// An entry key of section Main that a load never reads. It stays in the file untouched.
struct UnreadKey {
    enum class Reason {
        kAfterListEnd,  // its entry comes after the first missing or empty name
        kNotEntryKey,   // written like an entry key but is none, such as "01N"
        kDuplicate,     // a later line of a key already read
        kLaterSection,  // in a second block [Main], which is never read
    };
    std::size_t line;  // 1-based line number in the file
    std::string key;   // as written; ASCII, as every key that looks like an entry key
    Reason reason;
    // kAfterListEnd: how many entries the list holds; kDuplicate: the line that is read.
    std::size_t detail = 0;
};

// The entry keys of `fileBytes` (a data file's content, in any encoding a load reads) that
// LoadEntries does not read, in file order. Keys of other sections and keys that are no entry's
// in any spelling are not listed.
std::vector<UnreadKey> UnreadEntryKeys(std::string_view fileBytes);

}  // namespace lomtrak
