// Any bytes as a recovery record, and any sequence of checksummed changes after a good base:
// reading never faults, a record is either refused or gives a list with its heading row, and
// the list goes into a table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/crc32.h"
#include "core/entry_table.h"
#include "core/recovery_record.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "recovery_fuzz: check failed: %s\n", what);
    std::abort();
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Read(std::string_view bytes) {
    lomtrak::RecordReading reading = lomtrak::ReadRecord(bytes);
    if (reading.status == lomtrak::RecordReading::Status::kForeign) {
        Check(reading.work.rows.empty(), "a refused record gives no list");
        return;
    }
    Check(!reading.work.filePath.empty(), "a record names its file");
    if (reading.work.rows.empty()) return;  // a text record
    lomtrak::EntryTable table;
    lomtrak::FillTable(table, std::move(reading.work.rows));
    Check(table.RowCount() >= 1, "the table keeps its heading row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Read(input);

    // The input as changes: kind, a length byte, that many payload bytes, each framed with its
    // true checksum after the base of a small list, so the replay itself is reached.
    lomtrak::EntryTable base;
    base.WriteHeadings();
    base.SetRowCount(5);
    for (int row = 1; row < 5; ++row) base.SetCell(lomtrak::kName, row, "Kamera " + std::to_string(row));
    std::string record = lomtrak::RecordHeader();
    lomtrak::AppendBaseFrame(record, lomtrak::RecordBase{"/data/vkl.ini", {}, false, 1}, &base);
    for (std::size_t at = 0; at + 2 <= input.size();) {
        const char kind = input[at];
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(input[at + 1]),
                                                         input.size() - at - 2);
        std::string body(1, kind);
        body.append(input.substr(at + 2, length));
        // A row count above a few thousand only costs memory; the bound is checked elsewhere.
        if (kind == 5 && body.size() == 5) body[3] = body[4] = 0;
        PutU32(record, static_cast<std::uint32_t>(body.size() - 1));
        record += body;
        PutU32(record, lomtrak::Crc32(body));
        at += 2 + length;
    }
    Read(record);
    return 0;
}
