#pragma once

#include <functional>
#include <string>

#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/file_stamp.h"

namespace lomtrak {

// Where the progress of a save is reported; any of the callbacks may be empty.
// How far a save got: the number of rows, then each row as it is saved. Whoever shows it
// decides when it is seen.
struct SaveProgress {
    std::function<void(int)> setMaximum;
    std::function<void(int)> setPosition;
};

// What a load learnt about the file beyond its entries.
struct LoadInfo {
    // How the file is read and written, as the table now knows it (EntryTable::Encoding); with
    // TextIsUtf8() the cells hold UTF-8, else CP1250.
    FileEncoding encoding;
    // LoadList only: the file as the load read it, for noticing a later change from outside.
    FileStamp stamp;
};

// Fills the table from section Main of `path`: entries 1, 2, ... up to the first missing or
// empty name, and gives it the file's encoding (EntryTable::SetEncoding, which writes the
// headings). Expects the row count at 2 (the caller sets it); changes only cells, the row
// count and the encoding, never the selection snapshot. A missing or unreadable file gives an
// empty list. A UTF-16LE file is read as UTF-8; a file of an unwritable encoding is read as
// its bytes are.
LoadInfo LoadEntries(EntryTable& table, const std::string& path);
// The list becomes the file's: the row count goes to 2, LoadEntries runs, and the list counts
// as unchanged. The result also holds the stamp of the file as read.
LoadInfo LoadList(EntryTable& table, const std::string& path);

// Writes every data row into section Main of `path`, leaving every other line of the file as
// it was. An empty Cam or format cell removes its key, and the entries after the last row
// that a load would still read back (those of a longer earlier list) are removed; keys after
// a gap and all other keys stay. A file that already holds exactly this is not rewritten.
// All or nothing: on failure it throws FileError("Unable to write to <path>") and the file
// keeps its old content; that includes a file that exists but cannot be read. A changed cell
// holding CR, LF or NUL throws IniValueError naming the first such key in row order, found
// before anything is written, and the file keeps its old content.
//
// The cells are text of the table's Encoding() (which a load sets); each is written in the text of
// the file it goes into. An existing file keeps its encoding (DetectEncoding on its bytes now, as a
// load decides): its UTF-16LE stays UTF-16LE, its byte-order mark stays, and the cells are
// converted to its text exactly (ConvertText). A new file gets the list's encoding (NewFileStart).
// A cell that has no exact counterpart there throws UnwritableCharacterError naming the first such
// cell in row order, and a file of an unwritable encoding throws EncodingError; both before
// anything is written. Returns the file's encoding: the list reads as that file does once its cells
// are in that encoding's text (ConvertCells).
FileEncoding SaveEntries(const EntryTable& table, const std::string& path,
                         const SaveProgress& progress = {});

}  // namespace lomtrak
