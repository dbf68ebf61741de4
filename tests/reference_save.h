#pragma once

// The load and the save of the list by the reference model (tests/ini_document.h), key by key:
// what the core's one-pass load and save must agree with.

#include <optional>
#include <string>
#include <vector>

#include "core/entry_table.h"
#include "tests/ini_document.h"

namespace lomtrak::test {

using Rows = std::vector<std::vector<std::string>>;  // name, path, Cam, format

// The data rows of a table.
Rows RowsOf(const EntryTable& table);
// What a load reads from the document: entries 1, 2, ... up to the first missing or empty name.
Rows RowsOf(const IniDocument& ini);

// What a save of `rows` over `text` must give: each field written in row order, an empty Cam or
// format removed, then the entries of a longer earlier list removed. nullopt when nothing
// changed; throws IniValueError as the save must.
std::optional<std::string> ReferenceSave(const Rows& rows, const std::string& text);

}  // namespace lomtrak::test
