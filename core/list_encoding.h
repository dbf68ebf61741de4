#pragma once

#include "core/file_encoding.h"

namespace lomtrak {

// How the list's encoding (EntryTable::Encoding) follows the files it is saved into and the
// records it is recovered from, so that the cells are always read and written as the list's
// file will read them.

// A UTF-8 file behind its byte-order mark, as DetectEncoding reads one.
FileEncoding Utf8FileEncoding();

// What a list of encoding `list` does once saved into a file that reads as `file`
// (SaveEntries' result): it takes the file's encoding, and its cells are converted into the
// file's text when that differs from theirs (ConvertCells, which the save has just checked).
struct EncodingAfterSave {
    FileEncoding encoding;
    bool convertCells = false;
    bool operator==(const EncodingAfterSave&) const = default;
};
EncodingAfterSave ListEncodingAfterSave(const FileEncoding& list, const FileEncoding& file);

// The encoding a list of encoding `list` takes when its cells become a recovery record's, which
// are UTF-8 when `recordedUtf8`, else CP1250: its own when that reads such cells (a file that is
// there keeps its own encoding when saved into), else a UTF-8 file's or a CP1250 file's.
FileEncoding ListEncodingAfterRecovery(const FileEncoding& list, bool recordedUtf8);

}  // namespace lomtrak
