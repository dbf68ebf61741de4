#pragma once

#include <functional>
#include <string>

#include "core/entry_table.h"

namespace lomtrak {

// Where the progress of a save is reported; any of the callbacks may be empty.
struct SaveProgress {
    std::function<void(int)> setMaximum;
    std::function<void(int)> setPosition;
    std::function<void()> show;
    std::function<void()> hide;
};

// What a load learnt about the file beyond its entries.
struct LoadInfo {
    bool utf8Bom = false;  // the file starts with a UTF-8 byte-order mark: its texts are UTF-8
};

// The default data file: `workingDir` followed directly by "/Data/vkl.ini".
std::string DefaultDataFile(const std::string& workingDir);

// Fills the table from section Main of `path`: entries 1, 2, ... up to the first missing or
// empty name. Expects the row count at 2 (the caller sets it); changes only cells and the row
// count, never the selection snapshot. A missing or unreadable file gives an empty list.
LoadInfo LoadEntries(EntryTable& table, const std::string& path);

// Writes every data row into section Main of `path`, leaving every other line of the file as
// it was. An empty Cam or format cell removes its key, and the entries after the last row
// that a load would still read back (those of a longer earlier list) are removed; keys after
// a gap and all other keys stay. A file that already holds exactly this is not rewritten.
// All or nothing: on failure it throws FileError("Unable to write to <path>") and the file
// keeps its old content; that includes a file that exists but cannot be read. A changed cell
// holding CR, LF or NUL throws IniValueError naming the first such key in row order, and the
// file keeps its old content. The progress is hidden only after a successful save.
void SaveEntries(const EntryTable& table, const std::string& path,
                 const SaveProgress& progress = {});

}  // namespace lomtrak
