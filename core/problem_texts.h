#pragma once

#include <string>
#include <string_view>

#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/list_check.h"
#include "core/unread_keys.h"

namespace lomtrak {

// The texts the user reads about the problems of a list, in UTF-8 as a window shows them. What
// they quote from the list (a character of a cell, a column's heading) is in the text encoding
// of the list's cells there, and is converted on the way in.

// What is wrong with the cell; `cells` is the text encoding of the list the problem was found in.
std::string DescribeProblem(const CellProblem& problem, TextEncoding cells);
// "Řádek <n>, <heading>: <problem>", the column's heading taken from row 0 of `table`.
std::string DescribeProblemLine(const CellProblem& problem, const EntryTable& table);
// "Soubor, řádek <n>: <why the key is not read>".
std::string DescribeUnreadKeyLine(const UnreadKey& key);

}  // namespace lomtrak
