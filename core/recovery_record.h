#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/file_stamp.h"

namespace lomtrak {

// The recovery record: unsaved work of one open data file, kept beside the program (never
// beside the user's file) so that a killed program loses at most the last second of typing.
//
// Layout: the 8 bytes "LTOBNOVA", the format version (u32), then frames. A frame is its payload
// length (u32), its kind (one byte), the payload, and a CRC-32 of kind and payload (u32); all
// numbers little-endian, texts as a u32 length and the bytes. The first frame is the base: the
// data file's absolute path, how the file was when last loaded or saved (its stamp), whether
// the cells are UTF-8, and the whole list as it stood when the record began. Every later frame
// is one change of the list after it, or the text view's whole text. A reader applies frames
// up to the first one that is cut short or fails its checksum: a write torn by a crash loses
// only the changes it was writing, and a change is never applied in part.
inline constexpr std::uint32_t kRecordVersion = 1;

using EntryRow = std::array<std::string, EntryTable::kColumnCount>;

// The list a record holds, row 0 the heading. Its cells refer into the record's bytes, which it
// keeps (shared by its copies), as a loaded list's cells refer into its file's text: reading
// the record of a long list allocates no cell, and replaying a change moves cells, never texts.
class RecordedRows {
public:
    using Row = std::array<CellText, EntryTable::kColumnCount>;

    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }
    std::string_view Cell(std::size_t row, int col) const {
        return rows_[row][static_cast<std::size_t>(col)].Text();
    }

    friend bool operator==(const RecordedRows& a, const RecordedRows& b);
    friend bool operator==(const RecordedRows& a, const std::vector<EntryRow>& b);

private:
    friend class RecordReader;
    friend void FillTable(EntryTable& table, RecordedRows rows);

    std::shared_ptr<const std::string> bytes_;  // what the cells refer to
    std::vector<Row> rows_;
};

// The text view's unsaved text and what it takes to write it back to its file.
struct RecordedText {
    FileEncoding encoding;
    std::string bom;   // the file's byte-order mark
    std::string text;  // UTF-8, lines as the view holds them
};

// What a record gives back.
struct RecordedWork {
    std::string filePath;  // absolute, in the system's file-name encoding
    FileStamp fileStamp;   // the file when the list was last loaded or saved
    bool cellsUtf8 = false;
    std::int64_t lastChangeMs = 0;     // of the last whole change, milliseconds since 1970 (UTC)
    RecordedRows rows;                 // row 0 the heading; empty when only a text was kept
    std::optional<RecordedText> text;  // set when the text view was being edited
};

struct RecordReading {
    enum class Status {
        kWhole,     // every frame read
        kTornTail,  // a damaged or cut tail was left out
        kForeign,   // not a record of this format, or no readable base: nothing to offer
    };
    Status status = Status::kForeign;
    std::string problem;  // for kTornTail and kForeign: what was wrong, for the error stream
    RecordedWork work;
    std::size_t changes = 0;  // frames applied after the base
};

// Reads a record's bytes and replays its changes onto its base. Never throws for damaged
// input (only std::bad_alloc): whatever the bytes, it answers with a status. The list it
// gives keeps `bytes`; the view form copies them first.
RecordReading ReadRecord(std::string bytes);
RecordReading ReadRecord(std::string_view bytes);

// The table becomes `rows` (heading and numbers included), in one reset, its cells referring
// to the record's bytes as a load's refer to the file's text; the selection snapshot is left
// alone, as a load leaves it.
void FillTable(EntryTable& table, RecordedRows rows);

// ---- Writing: frames appended to `out` -------------------------------------------------------

// What the base says about the file besides the list.
struct RecordBase {
    std::string filePath;
    FileStamp fileStamp;
    bool cellsUtf8 = false;
    std::int64_t timeMs = 0;
};

std::string RecordHeader();
// `list` may be null when only a text is kept.
void AppendBaseFrame(std::string& out, const RecordBase& base, const EntryTable* list);
void AppendRowsFrame(std::string& out, const EntryTable& table, int firstRow, int lastRow);
void AppendShiftFrame(std::string& out, int firstRow, int lastRow, int by);
void AppendSwapFrame(std::string& out, int a, int b);
void AppendRowCountFrame(std::string& out, int count);
void AppendTimeFrame(std::string& out, std::int64_t timeMs);
void AppendTextFrame(std::string& out, const RecordedText& text);
void AppendNoTextFrame(std::string& out);

// ---- Names in the record folder -------------------------------------------------------------

// "<16 hex digits of the path's hash>-<owner>.obnova": a folder holds the records of several
// files and of several running programs, each program (owner) writing its own.
std::string RecordFileName(std::string_view absolutePath, std::string_view owner);
// The hash part of the records of `absolutePath`.
std::string RecordStem(std::string_view absolutePath);
struct RecordName {
    std::string stem;
    std::string owner;
};
// Empty for a name that is no record's.
std::optional<RecordName> ParseRecordFileName(std::string_view fileName);

// ---- The record on the disk -----------------------------------------------------------------

// What the record file needs done next.
struct RecordWork {
    enum class Kind {
        kNone,
        kReplace,  // write `bytes` as the whole record
        kAppend,   // add `bytes` to the record
        kRemove,   // nothing is unsaved: the record goes
    };
    Kind kind = Kind::kNone;
    std::string bytes;
};

// One record file. Every write is durable when it returns: Replace writes a whole new record
// atomically (WriteFileAtomically), Append adds frames with one write and one fdatasync. A
// failure throws FileError("Unable to write to <path>").
class RecordFile {
public:
    explicit RecordFile(std::string path = {});
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const std::string& path() const { return path_; }
    bool Exists() const { return exists_; }
    void Replace(std::string_view bytes);
    void Append(std::string_view bytes);
    // Removes the file if this object wrote it; a missing file is fine.
    void Remove();
    // Carries out what a recorder handed out.
    void Do(const RecordWork& work);

private:
    void Close();

    std::string path_;
    int fd_ = -1;
    bool exists_ = false;
};

}  // namespace lomtrak
