#include "core/data_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/cell_conversion.h"
#include "core/entry_keys.h"
#include "core/file_error.h"
#include "core/ini_file.h"
#include "core/ini_syntax.h"
#include "core/prefetching_cells.h"
#include "core/whole_file.h"

namespace lomtrak {

namespace {

constexpr std::string_view kSection = kEntrySection;
// Offsets into the file are kept in 32 bits, as the INI codec keeps them.
constexpr std::size_t kMaxFileSize = 0xFFFFFFFEu;
constexpr std::uint32_t kNoSpan = 0xFFFFFFFFu;

// The decimal text of row numbers asked for mostly in order: the next number is the last one
// counted up in place, which costs a load of 100,000 rows far less than a conversion per row.
class RowNumber {
public:
    std::string_view Of(int row) {
        if (row == last_ + 1 && last_ > 0) {
            CountUp();
        } else {
            const char* end = std::to_chars(digits_, digits_ + sizeof digits_, row).ptr;
            size_ = static_cast<std::size_t>(end - digits_);
        }
        last_ = row;
        return {digits_, size_};
    }

private:
    void CountUp() {
        std::size_t i = size_;
        while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
        if (i > 0) {
            ++digits_[i - 1];
            return;
        }
        // All nines: one digit more, "10...0".
        digits_[0] = '1';
        digits_[size_] = '0';
        ++size_;
    }

    char digits_[16] = {};
    std::size_t size_ = 0;
    int last_ = 0;
};

// The entry keys of the first block of section Main with their values, as IniFile::ScanSection
// reports the keys; the lines a list usually holds skip the general parse.
template <class Visit>
void ScanEntryKeys(std::string_view bytes, const Visit& visit) {
    bool inside = false;
    ini::ForEachLine(bytes, [&](const ini::RawLine& raw) {
        if (inside) {
            if (const auto plain = ParsePlainEntryLine(raw.text)) {
                visit(plain->entry, ini::ValueOf(plain->rest, raw.mayHoldNul));
                return true;
            }
        }
        const ini::Parsed parsed = ini::ParseLine(raw.text);
        if (parsed.kind == ini::Parsed::kHeader) {
            // Only the first block of the section is read; nothing after it matters.
            if (inside) return false;
            inside = ini::EqualFolded(parsed.name, kSection);
        } else if (parsed.kind == ini::Parsed::kKey && inside) {
            visit(ParseEntryKey(parsed.name), ini::ValueOf(parsed.rest, raw.mayHoldNul));
        }
        return true;
    });
}

// Where the value of each entry key lies in `bytes`, section Main, for entries below
// `limit`; the first occurrence of a key counts, as it does for a lookup. One pass over the
// section, shared by the load and the save so that both read the same keys.
class EntryFields {
public:
    EntryFields(std::string_view bytes, std::size_t limit) : bytes_(bytes) {
        ScanEntryKeys(bytes, [&](EntryField entry, std::string_view value) {
            const auto [n, field] = entry;
            if (n == 0 || n >= limit) return;
            // Entries come mostly one more at a time: a step each, not a call to resize.
            while (spans_.size() < n) spans_.emplace_back();
            Span& span = spans_[n - 1][field];
            if (span.offset != kNoSpan) return;
            span.offset = static_cast<std::uint32_t>(value.data() - bytes.data());
            span.length = static_cast<std::uint32_t>(value.size());
        });
    }

    // Entries up to the highest one with any key in the file.
    std::size_t Count() const { return spans_.size(); }
    // The value of field 0 to 3 of entry n (1-based), or nullopt when the file lacks the key.
    std::optional<std::string_view> Stored(std::size_t n, std::size_t field) const {
        if (n == 0 || n > spans_.size() || spans_[n - 1][field].offset == kNoSpan) {
            return std::nullopt;
        }
        return bytes_.substr(spans_[n - 1][field].offset, spans_[n - 1][field].length);
    }
    bool HasName(std::size_t n) const { return n <= spans_.size() && spans_[n - 1][0].length > 0; }
    // The values of entry n as Stored gives them, empty for a missing key, into out[0..3]; n
    // from 1 to Count(). Written one by one: a whole array copied after them would be read in
    // pieces that straddle those writes, which stalls the processor.
    void TextsInto(std::size_t n, std::string_view* out) const {
        const Entry& entry = spans_[n - 1];
        for (std::size_t field = 0; field < 4; ++field) {
            const Span span = entry[field];
            out[field] = {bytes_.data() + (span.offset == kNoSpan ? 0 : span.offset), span.length};
        }
    }

private:
    struct Span {
        std::uint32_t offset = kNoSpan;
        std::uint32_t length = 0;
    };
    using Entry = std::array<Span, 4>;
    std::string_view bytes_;
    std::vector<Entry> spans_;
};

// The table keeps the text a load reads (`text`, which lies in `fileBytes` or in `converted`)
// so that its cells can refer into it; returns the text as kept. The other string is let go.
std::string_view KeepTextFor(EntryTable& table, std::string_view text, std::string& fileBytes,
                             std::string& converted) {
    const auto within = [text](const std::string& s) {
        return !text.empty() && text.data() >= s.data() && text.data() < s.data() + s.size();
    };
    std::string& source = within(converted) ? converted : fileBytes;
    const std::size_t offset =
        within(source) ? static_cast<std::size_t>(text.data() - source.data()) : 0;
    const std::size_t size = text.size();
    const std::string_view kept = table.KeepText(std::move(source));
    fileBytes = std::string();
    converted = std::string();
    return kept.substr(offset, size);
}

void Call(const std::function<void(int)>& f, int value) {
    if (f) f(value);
}

// Reports every row of the table as saved.
void ReportRows(const EntryTable& table, const SaveProgress& progress) {
    for (int n = 1; n < table.RowCount(); ++n) Call(progress.setPosition, n);
}

// What a save changes in section Main, decided from the table and the entry keys the file
// holds before a byte is written: the keys that get a cell's value, those that go, and those
// that are added. The result is what a Write of every field and a Remove of every dropped key
// would leave. The same walk finds the first value in row order that the file cannot hold, so
// that it is refused before anything is written. Holds references to the cells and the
// fields, which must outlive it.
class SavePlan {
public:
    SavePlan(PrefetchingCells& cells, const EntryFields& fields)
        : cells_(cells),
          fields_(fields),
          rows_(static_cast<std::size_t>(cells.Cells().Table().RowCount())) {
        // Entries beyond the list that a load would still read back go; keys after a gap are
        // not entries and stay, as does everything else.
        staleEnd_ = rows_;
        while (!fields.Stored(staleEnd_, 0).value_or("").empty()) ++staleEnd_;
        modified_ = staleEnd_ > rows_;
        for (int n = 1; n < static_cast<int>(rows_) && !refused_; ++n) {
            for (std::size_t field = 0; field < 4 && !refused_; ++field) PlanField(n, field);
        }
        if (modified_) seen_.resize(fields.Count());
    }

    // A cell whose value the file cannot hold (CR, LF or NUL), the first in row order.
    struct RefusedValue {
        int row;
        std::size_t field;
        std::string_view value;
    };
    // The first refused value; a plan with one is not to be written.
    const std::optional<RefusedValue>& Refused() const { return refused_; }

    // Whether the file changes at all; when not, it already holds what would be written.
    bool ChangesFile() const { return modified_; }
    // The keys the file lacks, in the order the writes of every field would add them.
    const std::vector<IniFile::NewKey>& Added() const { return added_; }
    // What becomes of one key line of section Main. Only for a plan that ChangesFile; to be
    // asked about the section's key lines in file order, each once, since only the first
    // occurrence of a key gets its value (a later one stays unless the key goes).
    IniFile::KeyEdit Edit(std::string_view key) {
        const auto [n, field] = ParseEntryKey(key);
        if (n == 0 || n > fields_.Count()) return {};
        const auto bit = static_cast<std::uint8_t>(1u << field);
        const bool first = (seen_[n - 1] & bit) == 0;
        seen_[n - 1] |= bit;
        if (n >= rows_)
            return {n < staleEnd_ ? IniFile::KeyEdit::kRemove : IniFile::KeyEdit::kKeep, {}};
        const std::string_view cell =
            cells_.Cell(kName + static_cast<int>(field), static_cast<int>(n));
        if (field >= 2 && cell.empty()) return {IniFile::KeyEdit::kRemove, {}};
        if (!first) return {};
        return {IniFile::KeyEdit::kSet, cell};
    }

private:
    // One field of entry n: whether it changes the file, whether its key is added, and
    // whether the file can hold its value.
    void PlanField(int n, std::size_t field) {
        const std::string_view cell = cells_.Cell(kName + static_cast<int>(field), n);
        const auto old = fields_.Stored(static_cast<std::size_t>(n), field);
        // An empty Cam or format cell must not let an old value of the key come back.
        if (field >= 2 && cell.empty()) {
            modified_ |= old.has_value();
            return;
        }
        if (!old) {
            modified_ = true;
            added_.push_back(
                {std::string(std::string_view(EntryKey(n, kFieldLetters[field]))), cell});
        } else if (!modified_) {
            // Compared only as far as it takes to know whether the file changes. A value read
            // from the file is one it can hold.
            if (*old == cell) return;
            modified_ = true;
        }
        if (!IniFile::CanHoldValue(cell)) refused_ = RefusedValue{n, field, cell};
    }

    PrefetchingCells& cells_;
    const EntryFields& fields_;
    std::size_t rows_;
    std::size_t staleEnd_ = 0;  // entries from rows_ up to this one go
    bool modified_ = false;
    std::vector<IniFile::NewKey> added_;
    std::vector<std::uint8_t> seen_;  // per entry, a bit for each field whose key line came by
    std::optional<RefusedValue> refused_;
};

// The file a save rewrites, as it was read before the plan was made.
struct SaveTarget {
    const std::string& path;
    const std::string& failure;  // the text of the FileError that a failed write throws
    std::string_view fileBytes;  // as stored
    FileEncoding encoding;
    std::string_view text;  // as the INI engine reads it: a UTF-16LE file's text in UTF-8
};

// Rewrites the file as `plan` says, all or nothing, and reports every row of `table` as saved.
void WriteSavePlan(SavePlan& plan, const EntryTable& table, const SaveTarget& target,
                   const SaveProgress& progress) {
    const auto edit = [&plan](std::string_view key, std::string_view) { return plan.Edit(key); };
    WriteFileAtomically(
        target.path,
        [&](const ByteSink& sink) {
            if (target.encoding.kind != FileEncoding::kUtf16Le) {
                IniFile::RewriteSection(target.text, kSection, edit, plan.Added(), sink);
            } else {
                // The text is rewritten as UTF-8 and converted back as a whole; since the
                // conversion is exact both ways, every line left alone keeps its bytes. The
                // cells are valid UTF-8 by now, so the text converts.
                std::string text;
                IniFile::RewriteSection(target.text, kSection, edit, plan.Added(),
                                        [&text](std::string_view piece) { text += piece; });
                const std::optional<std::string> wide = Utf8ToUtf16Le(text);
                if (!wide) throw FileError(target.failure);
                sink(target.fileBytes.substr(0, target.encoding.bomSize));
                sink(*wide);
            }
            ReportRows(table, progress);
        },
        target.failure);
}

}  // namespace

namespace {
LoadInfo Load(EntryTable& table, const std::string& path, bool stamp);
}  // namespace

LoadInfo LoadList(EntryTable& table, const std::string& path) {
    LoadInfo info;
    table.ResetAround([&] {
        table.SetRowCount(2);
        info = Load(table, path, true);
        table.MarkUnchanged();
    });
    return info;
}

LoadInfo LoadEntries(EntryTable& table, const std::string& path) {
    return Load(table, path, false);
}

namespace {
// LoadEntries, and with `stamp` the stamp of the bytes it reads.
LoadInfo Load(EntryTable& table, const std::string& path, bool stamp) {
    FileContent content = ReadWholeFile(path);
    LoadInfo info;
    if (stamp) info.stamp = StampOf(content);
    // Unreadable and oversized files read as an empty list, like a missing one.
    if (content.status != FileContent::Status::kRead || content.bytes.size() > kMaxFileSize) {
        content.bytes.clear();
    }
    const FileEncoding encoding = DetectEncoding(content.bytes);
    info.encoding = encoding;
    table.SetEncoding(encoding);
    std::string converted;
    std::string_view bytes = TextOf(content.bytes, encoding, converted);
    if (bytes.size() > kMaxFileSize) bytes = {};
    bytes = KeepTextFor(table, bytes, content.bytes, converted);

    // An entry needs at least "nN=x", which bounds n.
    const EntryFields fields(bytes, bytes.size() / 4 + 1);
    const std::size_t count =
        ListLength(fields.Count(), [&](std::size_t i) { return fields.HasName(i + 1); });

    // The texts of the row of entry `row`, the number written into `number`.
    RowNumber number;
    const auto textsOf = [&](int row) {
        std::array<std::string_view, EntryTable::kColumnCount> texts;
        texts[kNumber] = number.Of(row);
        fields.TextsInto(static_cast<std::size_t>(row), &texts[kName]);
        return texts;
    };
    // The rows there already (usually the one empty row) take their entries cell by cell; the
    // rest arrive with one change of the row count, which ends where raising it row by row and
    // dropping the spare row would, without a view following every step.
    const int rows = static_cast<int>(count) + 1;
    const int kept = std::min(table.RowCount(), rows);
    table.SetRowCount(kept);
    for (int row = 1; row < kept; ++row) {
        const auto texts = textsOf(row);
        for (int col = kNumber; col <= kFormat; ++col) {
            table.SetCellFromKeptText(col, row, texts[static_cast<std::size_t>(col)]);
        }
    }
    table.AppendRows(rows - kept, textsOf);
    return info;
}
}  // namespace

FileEncoding SaveEntries(const EntryTable& table, const std::string& path,
                         const SaveProgress& progress) {
    const FileEncoding& listEncoding = table.Encoding();
    const std::string failure = "Unable to write to " + path;

    // A file that is there but cannot be read would lose everything outside the entry list
    // if it were replaced by what this save alone knows.
    FileContent content = ReadWholeFile(path);
    if (content.status == FileContent::Status::kUnreadable) throw FileError(failure);
    // A new file starts as one of the list's own encoding; from here on it is decided as for
    // any file.
    if (content.status != FileContent::Status::kRead) content.bytes = NewFileStart(listEncoding);
    if (content.bytes.size() > kMaxFileSize) throw FileError(failure);
    const FileEncoding encoding = DetectEncoding(content.bytes);
    if (!encoding.Writable()) throw EncodingError(path, std::string(encoding.name));
    // Every cell must have its exact counterpart in the file's text before a byte is written.
    const CellsInEncoding cells(table, listEncoding.Text(), encoding.Text());
    if (const std::optional<UnconvertibleCell>& refused = cells.Refused()) {
        throw UnwritableCharacterError(path, std::string(encoding.name), refused->row,
                                       refused->column, refused->character);
    }
    std::string converted;
    const std::string_view bytes = TextOf(content.bytes, encoding, converted);
    if (encoding.kind == FileEncoding::kUtf16Le && converted.size() > kMaxFileSize) {
        throw FileError(failure);
    }

    // Entries from the row count on are those of a longer earlier list; each takes a line of
    // at least "nN=x", which bounds how far they can go.
    const std::size_t limit = static_cast<std::size_t>(table.RowCount()) + bytes.size() / 4 + 2;
    const EntryFields fields(bytes, limit);
    Call(progress.setMaximum, table.RowCount());
    PrefetchingCells reader(cells);
    SavePlan plan(reader, fields);
    if (const auto& refused = plan.Refused()) {
        // The rows up to the refused one are reported as gone through, as a save that wrote
        // row by row would have; CheckValue throws the IniValueError naming the key.
        for (int n = 1; n <= refused->row; ++n) Call(progress.setPosition, n);
        IniFile::CheckValue(kSection, EntryKey(refused->row, kFieldLetters[refused->field]),
                            refused->value);
    }
    // An unchanged file already holds what would be written.
    if (plan.ChangesFile()) {
        WriteSavePlan(plan, table, SaveTarget{path, failure, content.bytes, encoding, bytes},
                      progress);
    } else {
        ReportRows(table, progress);
    }
    return encoding;
}

}  // namespace lomtrak
