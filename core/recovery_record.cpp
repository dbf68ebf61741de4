/*
 * Turns a list and its later changes into one string of checksummed frames and back, and keeps
 * that string in a file. The Append functions build frames through a Frame object; ReadRecord
 * splits them off in turn with NextFrame, and Apply replays them onto the rows ReadBase made.
 * Cells are views into the record's bytes, so one shared buffer travels with them from
 * RecordReader through RecordedRows into the table FillTable fills. Writer and reader agree on the
 * order of fields by code alone and must change together. RecordFile can append only after its own
 * Replace has succeeded.
 */
#include "core/recovery_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/atomic_file.h"
#include "core/crc32.h"
#include "core/file_error.h"

namespace lomtrak {

namespace {

constexpr std::string_view kMagic = "LTOBNOVA";
constexpr std::string_view kExtension = ".obnova";
// A list longer than this is no list anybody edits; a frame asking for it is damage.
constexpr std::uint32_t kMaxRows = 10'000'000;

// These numbers are stored in the records, so renumbering one would make existing records replay
// wrongly. The underlying type is fixed, so NextFrame may cast any byte to it; a byte without a
// name here ends up as false in Apply.
enum FrameKind : unsigned char {
    kBaseFrame = 1,
    kRowsFrame = 2,
    kShiftFrame = 3,
    kSwapFrame = 4,
    kRowCountFrame = 5,
    kTimeFrame = 6,
    kTextFrame = 7,
    kNoTextFrame = 8,
};

// ---- Encoding ----

void PutU32(std::string& out, std::uint32_t v) {
    // Shifts give the same byte order on every machine: 0x01020304 is stored as 04 03 02 01.
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char(v >> 24)};
    out.append(bytes, 4);
}

void PutU64(std::string& out, std::uint64_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Writes a frame in place: the length is filled in and the checksum added when it ends.
class Frame {
public:
    // The start is kept as an offset, not a pointer, because the string may reallocate while the
    // payload grows. The four zero bytes hold the place of the length.
    Frame(std::string& out, FrameKind kind) : out_(out), start_(out.size()) {
        PutU32(out_, 0);
        out_.push_back(static_cast<char>(kind));
    }
    // The frame is complete only once this has run, so a Frame must go out of scope before the
    // next one begins on the same string. For a swap, 13 bytes stand after start_ (4 + 1 + 8): the
    // length becomes 13 - 4 - 1 = 8, and the checksum brings the frame to 17.
    ~Frame() {
        const std::size_t body = start_ + 4;
        const auto length = static_cast<std::uint32_t>(out_.size() - body - 1);
        for (int i = 0; i < 4; ++i)
            out_[start_ + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        // The checksum is computed before PutU32 starts to grow the string, so the view into it is
        // still valid.
        PutU32(out_, Crc32(std::string_view(out_).substr(body)));
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    std::string& out_;
    std::size_t start_;
};

void PutRow(std::string& out, const EntryTable& table, int row) {
    for (int col = 0; col < EntryTable::kColumnCount; ++col) {
        const std::string_view cell = table.Cell(col, row);
        PutText(out, cell);
    }
}

// ---- Decoding ----

// Reads numbers and texts from a frame's payload; any read past its end makes it bad.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return bytes_.empty(); }
    std::size_t Left() const { return bytes_.size(); }

    // A failed read gives 0 and leaves the reader bad, so callers may read all their fields first
    // and ask ok() once at the end.
    std::uint32_t U32() {
        if (!Have(4)) return 0;
        std::uint32_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // A base frame holds five lengths a row: one load each, not four.
            std::memcpy(&v, bytes_.data(), sizeof v);
        } else {
            for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_[i]);
        }
        bytes_.remove_prefix(4);
        return v;
    }
    std::uint64_t U64() {
        // The low half is read in a statement of its own: within one expression the order of two
        // U32 calls would not be fixed.
        const std::uint64_t low = U32();
        return low | (std::uint64_t(U32()) << 32);
    }
    unsigned char U8() {
        if (!Have(1)) return 0;
        const auto v = static_cast<unsigned char>(bytes_[0]);
        bytes_.remove_prefix(1);
        return v;
    }
    // The result is a view into the frame, valid as long as the record's bytes are. When the
    // length itself cannot be read, size is 0, yet Have still refuses because ok_ is already
    // false.
    std::string_view Text() {
        const std::uint32_t size = U32();
        if (!Have(size)) return {};
        const std::string_view text = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return text;
    }

private:
    // Failure sticks: after one read past the end even a read of no bytes fails, so a later short
    // field cannot hide the damage.
    bool Have(std::size_t n) {
        if (ok_ && bytes_.size() >= n) return true;
        ok_ = false;
        return false;
    }
    std::string_view bytes_;
    bool ok_ = true;
};

std::string_view EncodingName(FileEncoding::Kind kind, std::string_view stored) {
    // FileEncoding keeps its name as a view of a text that lives for the whole program.
    static constexpr std::string_view kNames[] = {"CP1250",   "UTF-8",    "UTF-16LE",
                                                  "UTF-16BE", "UTF-32LE", "UTF-32BE"};
    for (const std::string_view name : kNames) {
        if (name == stored) return name;
    }
    // An unknown name does not fail the frame; it falls back to UTF-16BE for the unwritable kind
    // and to CP1250 for the others.
    return kind == FileEncoding::kUnwritable ? kNames[3] : kNames[0];
}

using Row = RecordedRows::Row;
using Rows = std::vector<Row>;

// The cells refer to the texts in the record's bytes.
bool ReadRow(Reader& in, Row& row) {
    for (CellText& cell : row) cell.AssignView(in.Text());
    return in.ok();
}

bool ValidRow(const Rows& rows, std::uint32_t row) { return row < rows.size(); }

// Columns before kName are left alone: they belong to the place in the list, not to the entry that
// moves.
void MoveFields(Row& to, Row& from) {
    for (int col = kName; col < EntryTable::kColumnCount; ++col) to[col] = std::move(from[col]);
}

// The frames after the base, one function each; every one returns false when its frame does
// not fit the list (damage).

// Rows written: their texts replace those of the rows from `first` on.
bool ApplyRows(Reader& in, Rows& rows) {
    const std::uint32_t first = in.U32();
    const std::uint32_t count = in.U32();
    // The room is checked as size minus first because first + count could wrap in 32 bits: 3 +
    // 4294967295 gives 2. The last test keeps a false count from allocating more rows than the
    // payload could hold, at 20 bytes of lengths a row.
    if (!in.ok() || count == 0 || !ValidRow(rows, first) || count > rows.size() - first ||
        count > in.Left() / 20) {
        return false;
    }
    // The rows are read aside first, so a frame that turns out bad halfway leaves the list as it
    // was.
    Rows read(count);
    for (Row& row : read) {
        if (!ReadRow(in, row)) return false;
    }
    if (!in.AtEnd()) return false;
    std::move(read.begin(), read.end(), rows.begin() + first);
    return true;
}

// An insert (down) or a delete in the middle: rows first..last move one place.
bool ApplyShift(Reader& in, Rows& rows) {
    const std::uint32_t first = in.U32();
    const std::uint32_t last = in.U32();
    const unsigned char down = in.U8();
    // Row 0 is the heading and never shifts, hence first must be at least 1.
    if (!in.ok() || !in.AtEnd() || first == 0 || first > last || !ValidRow(rows, last))
        return false;
    if (down != 0) {
        // Goes from the bottom up so that each row is read before it is overwritten. With first 2
        // and last 4, row 3 goes to 4 and row 2 to 3, then row 2 is emptied; the old fields of row
        // 4 are gone.
        for (std::uint32_t r = last; r > first; --r) MoveFields(rows[r], rows[r - 1]);
        for (int col = kName; col < EntryTable::kColumnCount; ++col) rows[first][col] = CellText();
    } else {
        // Going up, row last takes the fields of the row below it, so that row must exist too.
        // Here the loop runs from the top, again reading each row before it is overwritten.
        if (!ValidRow(rows, last + 1)) return false;
        for (std::uint32_t r = first; r <= last; ++r) MoveFields(rows[r], rows[r + 1]);
    }
    return true;
}

// A move up or down: two rows exchange their fields.
bool ApplySwap(Reader& in, Rows& rows) {
    const std::uint32_t a = in.U32();
    const std::uint32_t b = in.U32();
    if (!in.ok() || !in.AtEnd() || !ValidRow(rows, a) || !ValidRow(rows, b)) return false;
    for (int col = kName; col < EntryTable::kColumnCount; ++col) rows[a][col].Swap(rows[b][col]);
    return true;
}

bool ApplyRowCount(Reader& in, Rows& rows) {
    const std::uint32_t count = in.U32();
    // At least the heading must remain. This frame carries no rows whose bytes could bound the
    // count, so kMaxRows alone limits what resize allocates.
    if (!in.ok() || !in.AtEnd() || count < 1 || count > kMaxRows) return false;
    rows.resize(count);
    return true;
}

bool ApplyTime(Reader& in, RecordedWork& work) {
    const std::uint64_t time = in.U64();
    if (!in.ok() || !in.AtEnd()) return false;
    work.lastChangeMs = static_cast<std::int64_t>(time);
    return true;
}

// The text view's text as it stands.
bool ApplyText(Reader& in, RecordedWork& work) {
    // The kind is checked before it becomes one: the enum has no value beyond them.
    const unsigned char kind = in.U8();
    if (kind > FileEncoding::kUnwritable) return false;
    RecordedText text;
    text.encoding.kind = static_cast<FileEncoding::Kind>(kind);
    text.encoding.bomSize = in.U32();
    text.encoding.name = EncodingName(text.encoding.kind, in.Text());
    // The texts are copied here, unlike the cells, so a record that holds only a text need not
    // keep its bytes. They gather in a local, and work.text changes only once the whole frame has
    // proved good.
    text.bom.assign(in.Text());
    text.text.assign(in.Text());
    if (!in.ok() || !in.AtEnd()) return false;
    work.text = std::move(text);
    return true;
}

// Applies one frame after the base.
bool Apply(FrameKind kind, Reader& in, RecordedWork& work, Rows& rows) {
    switch (kind) {
        case kRowsFrame:
            return ApplyRows(in, rows);
        case kShiftFrame:
            return ApplyShift(in, rows);
        case kSwapFrame:
            return ApplySwap(in, rows);
        case kRowCountFrame:
            return ApplyRowCount(in, rows);
        case kTimeFrame:
            return ApplyTime(in, work);
        case kTextFrame:
            return ApplyText(in, work);
        case kNoTextFrame:
            if (!in.AtEnd()) return false;
            work.text.reset();
            return true;
        // A second base is damage, and so is a byte that names no kind: both reach the false
        // below.
        case kBaseFrame:
            break;
    }
    return false;
}

// Fills `work` and `rows` as it goes, so after a false they may be half filled and the caller must
// discard them. A base without a list is valid and leaves `rows` empty, which later marks a record
// of text only.
bool ReadBase(std::string_view payload, RecordedWork& work, Rows& rows) {
    Reader in(payload);
    work.filePath.assign(in.Text());
    work.fileStamp.exists = in.U8() != 0;
    work.fileStamp.readable = in.U8() != 0;
    work.fileStamp.size = in.U64();
    work.fileStamp.hash = in.U64();
    work.cellsUtf8 = in.U8() != 0;
    work.lastChangeMs = static_cast<std::int64_t>(in.U64());
    const bool hasList = in.U8() != 0;
    if (!in.ok() || work.filePath.empty()) return false;
    if (!hasList) return in.AtEnd();
    const std::uint32_t count = in.U32();
    // Each row takes at least five lengths, so the payload bounds the count.
    if (!in.ok() || count < 1 || count > kMaxRows || count > in.Left() / 20) return false;
    rows.resize(count);
    for (Row& row : rows) {
        if (!ReadRow(in, row)) return false;
    }
    return in.AtEnd();
}

// Splits the next frame off `bytes`; false (with `problem` set) when it is cut or damaged.
bool NextFrame(std::string_view& bytes, FrameKind& kind, std::string_view& payload,
               std::string& problem) {
    Reader head(bytes);
    const std::uint32_t length = head.U32();
    // ok() is tested first, so at least 4 bytes are there and the subtraction cannot wrap. The 5
    // is the kind byte and the checksum; the length counts neither.
    if (!head.ok() || bytes.size() - 4 < std::size_t(length) + 5) {
        problem = "the last change is cut short";
        return false;
    }
    // The checksum covers the kind and the payload but not the length. A damaged length shows up
    // as a cut frame, or as a checksum taken from the wrong place.
    const std::string_view body = bytes.substr(4, std::size_t(length) + 1);
    Reader tail(bytes.substr(5 + length, 4));
    if (tail.U32() != Crc32(body)) {
        problem = "a change fails its checksum";
        return false;
    }
    kind = static_cast<FrameKind>(static_cast<unsigned char>(body[0]));
    payload = body.substr(1);
    // Only a good frame is taken off `bytes`. A payload of 8 bytes takes 17: 4 for the length, 1
    // for the kind, 8, and 4 for the checksum.
    bytes.remove_prefix(std::size_t(length) + 9);
    return true;
}

// The result becomes part of file names, so any change to it would leave the existing records
// unfound. Taking the bytes as unsigned gives paths with letters beyond ASCII the same hash
// whether char is signed or not.
std::uint64_t PathHash(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same in every run
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

// ---- Writing ----

std::string RecordHeader() {
    std::string out(kMagic);
    PutU32(out, kRecordVersion);
    return out;
}

// The fields stand in the order ReadBase reads them. The early return for a null list still closes
// the frame, as that is the destructor's work.
void AppendBaseFrame(std::string& out, const RecordBase& base, const EntryTable* list) {
    Frame frame(out, kBaseFrame);
    PutText(out, base.filePath);
    out.push_back(base.fileStamp.exists ? 1 : 0);
    out.push_back(base.fileStamp.readable ? 1 : 0);
    PutU64(out, base.fileStamp.size);
    PutU64(out, base.fileStamp.hash);
    out.push_back(base.cellsUtf8 ? 1 : 0);
    PutU64(out, static_cast<std::uint64_t>(base.timeMs));
    out.push_back(list != nullptr ? 1 : 0);
    if (list == nullptr) return;
    PutU32(out, static_cast<std::uint32_t>(list->RowCount()));
    for (int row = 0; row < list->RowCount(); ++row) PutRow(out, *list, row);
}

// Both ends are included: rows 4 to 6 give a count of 3. The texts are those the table holds at
// the time of the call, so it must be called before a later change moves the rows.
void AppendRowsFrame(std::string& out, const EntryTable& table, int firstRow, int lastRow) {
    Frame frame(out, kRowsFrame);
    PutU32(out, static_cast<std::uint32_t>(firstRow));
    PutU32(out, static_cast<std::uint32_t>(lastRow - firstRow + 1));
    for (int row = firstRow; row <= lastRow; ++row) PutRow(out, table, row);
}

// Only the direction of `by` is recorded; the replay moves the rows by one place.
void AppendShiftFrame(std::string& out, int firstRow, int lastRow, int by) {
    Frame frame(out, kShiftFrame);
    PutU32(out, static_cast<std::uint32_t>(firstRow));
    PutU32(out, static_cast<std::uint32_t>(lastRow));
    out.push_back(by > 0 ? 1 : 0);
}

void AppendSwapFrame(std::string& out, int a, int b) {
    Frame frame(out, kSwapFrame);
    PutU32(out, static_cast<std::uint32_t>(a));
    PutU32(out, static_cast<std::uint32_t>(b));
}

void AppendRowCountFrame(std::string& out, int count) {
    Frame frame(out, kRowCountFrame);
    PutU32(out, static_cast<std::uint32_t>(count));
}

void AppendTimeFrame(std::string& out, std::int64_t timeMs) {
    Frame frame(out, kTimeFrame);
    PutU64(out, static_cast<std::uint64_t>(timeMs));
}

void AppendTextFrame(std::string& out, const RecordedText& text) {
    Frame frame(out, kTextFrame);
    out.push_back(static_cast<char>(text.encoding.kind));
    PutU32(out, static_cast<std::uint32_t>(text.encoding.bomSize));
    PutText(out, text.encoding.name);
    PutText(out, text.bom);
    PutText(out, text.text);
}

// The frame has no payload: constructor and destructor write all of its 9 bytes.
void AppendNoTextFrame(std::string& out) { Frame frame(out, kNoTextFrame); }

// ---- Reading ----

// Reads a record whose bytes it keeps: the cells of the list refer to them.
class RecordReader {
public:
    static RecordReading Read(std::shared_ptr<const std::string> kept) {
        RecordReading reading;
        std::string_view bytes = *kept;
        if (bytes.substr(0, kMagic.size()) != kMagic) {
            reading.problem = "not a recovery record";
            return reading;
        }
        bytes.remove_prefix(kMagic.size());
        Reader version(bytes);
        // Fewer than four bytes read as 0, which is no version, so a file cut right after the
        // magic ends here as well.
        if (version.U32() != kRecordVersion) {
            reading.problem = "a recovery record of another version";
            return reading;
        }
        bytes.remove_prefix(4);

        Rows& rows = reading.work.rows.rows_;
        FrameKind kind{};
        std::string_view payload;
        std::string problem;
        // The three steps run in order: ReadBase sees a payload only when the checksum held and
        // the kind is the base. `problem` stays empty unless NextFrame failed, which picks the
        // message below.
        if (!NextFrame(bytes, kind, payload, problem) || kind != kBaseFrame ||
            !ReadBase(payload, reading.work, rows)) {
            reading.problem = problem.empty() ? "the record's base is damaged" : problem;
            reading.work = {};
            return reading;
        }
        const std::size_t baseSize = payload.size();
        // From here on there is something to offer; a bad frame later only lowers the status to
        // kTornTail and keeps the changes already applied.
        reading.status = RecordReading::Status::kWhole;
        while (!bytes.empty()) {
            if (!NextFrame(bytes, kind, payload, problem)) {
                reading.status = RecordReading::Status::kTornTail;
                reading.problem = problem;
                break;
            }
            // Each frame is checked whole before it changes anything.
            Reader in(payload);
            if (!Apply(kind, in, reading.work, rows)) {
                reading.status = RecordReading::Status::kTornTail;
                reading.problem = "a change does not fit the list";
                break;
            }
            ++reading.changes;
        }
        // Path and text are copies, so without rows nothing refers to the record's bytes and they
        // are let go.
        if (rows.empty()) return reading;
        // A record that is mostly changes would keep every text once typed for as long as the
        // list is open: the texts still in the list then move into a buffer of their own.
        constexpr std::size_t kSlack = std::size_t(1) << 20;
        // With a base of 3 MiB the list is looked at only once the record exceeds 7 MiB. The 1 MiB
        // of slack spares small records the copying.
        if (kept->size() > 2 * baseSize + kSlack) LetChangesGo(rows, kept);
        // Only the pointer moves; the string stays where it is, so the views in the cells remain
        // valid.
        reading.work.rows.bytes_ = std::move(kept);
        return reading;
    }

private:
    // When the texts that cells refer to are less than half of `kept`, they get a buffer of
    // their own, which `kept` becomes.
    static void LetChangesGo(Rows& rows, std::shared_ptr<const std::string>& kept) {
        std::size_t referred = 0;
        for (const Row& row : rows) {
            for (const CellText& cell : row) {
                if (cell.IsView()) referred += cell.Text().size();
            }
        }
        // Copying pays only when it frees more than half: of 10 MB kept, 6 MB in use stays as it
        // is, while 4 MB moves to a new buffer.
        if (2 * referred >= kept->size()) return;
        auto texts = std::make_shared<std::string>();
        texts->reserve(referred);
        // This pass and the one below must visit the cells in the same order, since `at` finds
        // each text only by the sizes of those before it. Cells that are no views own their text
        // and are skipped in all three passes.
        for (const Row& row : rows) {
            for (const CellText& cell : row) {
                if (cell.IsView()) texts->append(cell.Text());
            }
        }
        // Filled up to its reserve, the buffer does not move any more.
        const char* at = texts->data();
        for (Row& row : rows) {
            for (CellText& cell : row) {
                if (!cell.IsView()) continue;
                const std::size_t size = cell.Text().size();
                cell.AssignView(std::string_view(at, size));
                at += size;
            }
        }
        // The old bytes may go only now, when no cell refers to them any more.
        kept = std::move(texts);
    }
};

// The bytes go into their shared home before any view is taken. A short string may keep its
// characters inside the object itself, so moving it later would break the cells.
RecordReading ReadRecord(std::string bytes) {
    return RecordReader::Read(std::make_shared<const std::string>(std::move(bytes)));
}

RecordReading ReadRecord(std::string_view bytes) { return ReadRecord(std::string(bytes)); }

bool operator==(const RecordedRows& a, const RecordedRows& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t row = 0; row < a.size(); ++row) {
        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
            if (a.Cell(row, col) != b.Cell(row, col)) return false;
        }
    }
    return true;
}

bool operator==(const RecordedRows& a, const std::vector<EntryRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t row = 0; row < a.size(); ++row) {
        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
            if (a.Cell(row, col) != b[row][static_cast<std::size_t>(col)]) return false;
        }
    }
    return true;
}

void FillTable(EntryTable& table, RecordedRows rows) {
    table.ResetAround([&] {
        table.SetRowCount(2);
        // The table takes the buffer before any cell refers to it. `rows` gives up its own hold
        // here, yet its cells stay readable below because the bytes themselves do not move.
        if (rows.bytes_) table.KeepText(std::move(rows.bytes_));
        // As a load fills a table: the rows there take their cells one by one, the rest
        // arrive with one change of the row count.
        const int count = static_cast<int>(rows.size());
        // A list of 5 rows sets 2 here and appends 3; a list of the heading alone sets 1 and
        // appends none.
        const int kept = std::min(count, 2);
        table.SetRowCount(kept);
        for (int row = 0; row < kept; ++row) {
            for (int col = 0; col < EntryTable::kColumnCount; ++col) {
                table.SetCellFromKeptText(col, row, rows.Cell(static_cast<std::size_t>(row), col));
            }
        }
        table.AppendRows(count - kept, [&rows](int row) {
            // The row asked for is used directly as an index into the whole list, not counted from
            // the first appended row.
            const Row& cells = rows.rows_[static_cast<std::size_t>(row)];
            std::array<std::string_view, EntryTable::kColumnCount> texts;
            for (int col = 0; col < EntryTable::kColumnCount; ++col) {
                texts[static_cast<std::size_t>(col)] = cells[static_cast<std::size_t>(col)].Text();
            }
            return texts;
        });
    });
}

// ---- Names ----

std::string RecordStem(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t hash = PathHash(absolutePath);
    std::string stem(16, '0');
    // Fills from the last digit backwards, keeping leading zeros: a hash of 0x2f gives fourteen
    // zeros and "2f". ParseRecordFileName relies on the fixed 16 digits.
    for (int i = 15; i >= 0; --i, hash >>= 4) stem[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    return stem;
}

// The owner must not be empty or contain '/' or '.', or ParseRecordFileName will not recognize the
// name.
std::string RecordFileName(std::string_view absolutePath, std::string_view owner) {
    return RecordStem(absolutePath) + "-" + std::string(owner) + std::string(kExtension);
}

std::optional<RecordName> ParseRecordFileName(std::string_view fileName) {
    // 17 is the 16 digits and the dash. A name of 24 characters would have an empty owner and is
    // refused; the same test makes the index 16 and the substr below valid.
    if (fileName.size() <= 17 + kExtension.size() || fileName[16] != '-' ||
        fileName.substr(fileName.size() - kExtension.size()) != kExtension) {
        return std::nullopt;
    }
    const std::string_view stem = fileName.substr(0, 16);
    if (stem.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
    const std::string_view owner = fileName.substr(17, fileName.size() - 17 - kExtension.size());
    if (owner.find_first_of("/.") != std::string_view::npos) return std::nullopt;
    return RecordName{std::string(stem), std::string(owner)};
}

// ---- The file ----

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {}

RecordFile::~RecordFile() { Close(); }

void RecordFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RecordFile::Replace(std::string_view bytes) {
    // A descriptor still open would point at the old file after the rename, and appends to it
    // would be lost.
    Close();
    const std::string failure = "Unable to write to " + path_;
    WriteFileAtomically(path_, bytes, failure);
    // Set before the open, so that Remove still deletes the new file if opening it fails.
    exists_ = true;
    // The rename put a new file in place: appends go to that one.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) throw FileError(failure);
}

void RecordFile::Append(std::string_view bytes) {
    const std::string failure = "Unable to write to " + path_;
    // There is no descriptor before the first Replace, after Remove, or after a Replace that
    // failed.
    if (fd_ < 0) throw FileError(failure);
    // write may take only part of the bytes, so the rest is sent again from where it stopped; a
    // signal that came before anything was written just repeats the call.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(failure);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fdatasync(fd_) != 0) throw FileError(failure);
}

// A file at this path that this object did not write is left in place. The result of unlink is
// ignored.
void RecordFile::Remove() {
    Close();
    if (exists_) ::unlink(path_.c_str());
    exists_ = false;
}

void RecordFile::Do(const RecordWork& work) {
    switch (work.kind) {
        case RecordWork::Kind::kReplace:
            Replace(work.bytes);
            break;
        case RecordWork::Kind::kAppend:
            Append(work.bytes);
            break;
        case RecordWork::Kind::kRemove:
            Remove();
            break;
        case RecordWork::Kind::kNone:
            break;
    }
}

}  // namespace lomtrak
