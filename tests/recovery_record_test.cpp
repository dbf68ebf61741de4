// The recovery record: each kind of change comes back from the disk, a torn tail is left out
// whole, foreign files are refused, and a writer killed at any moment keeps every change it
// had reported as written.
#include "core/recovery_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/crc32.h"
#include "core/data_file.h"
#include "core/file_stamp.h"
#include "core/record_writer.h"
#include "core/recovery_recorder.h"
#include "test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TableOf;
using test::WriteBytes;

// Copies the whole table, the heading in row 0 included, so comparing two results also catches a
// change to the heading.
std::vector<EntryRow> RowsOf(const EntryTable& table) {
    std::vector<EntryRow> rows(static_cast<std::size_t>(table.RowCount()));
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
            rows[static_cast<std::size_t>(row)][col] = std::string(table.Cell(col, row));
        }
    }
    return rows;
}

// Four entries in rows 1 to 4 under the heading in row 0; the row numbers in the tests below count
// on this. Some cells hold single bytes above 0x7F that are not valid UTF-8, so a record that
// converted text on the way would show. MarkUnchanged makes the list count as saved, so what a
// test records comes from its own changes.
EntryTable SampleTable() {
    EntryTable table =
        TableOf({{"Kamera n\xE1m\xECst\xED", "http://a.example/x_\xA7t.jpg", "1", "yyyymmdd"},
                 {"Most", "http://b.example/most.jpg", "", ""},
                 {"Brana", "http://c.example/brana.jpg", "2", "hhnn"},
                 {"Dvur", "http://d.example/dvur.jpg", "", ""}});
    table.MarkUnchanged();
    return table;
}

class TempFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, the counter keeps tests
        // within one process apart. A folder left by an earlier process with the same id is
        // cleared before use.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("lomtrak-recovery-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string RecordPath() const { return (dir_ / "record.obnova").string(); }

    fs::path dir_;
};

// A window's recording in miniature: the recorder follows the table and each batch goes to
// the record file at once.
struct Recording {
    // The recorder is built on the caller's table and goes on following it, so the table has to be
    // declared before the Recording and outlive it.
    explicit Recording(EntryTable& table, std::string path)
        : recorder(table), file(std::move(path)) {}
    // The time comes back as the reading's lastChangeMs. Tests pass distinct values to tell which
    // batch was read last, and the kill test passes a count of changes instead of a time.
    void Flush(std::int64_t timeMs = 1000) {
        RecordBase base;
        base.filePath = "/home/eva/Data/vkl.ini";
        base.timeMs = timeMs;
        file.Do(recorder.TakeWork(base));
    }
    RecoveryRecorder recorder;
    RecordFile file;
};

// The bytes are a temporary that is gone when this returns, so the reading itself has to keep
// alive whatever its rows refer to.
RecordReading ReadBack(const std::string& path) { return ReadRecord(ReadBytes(path)); }

// ---- Each change comes back ----

struct ChangeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<void(EntryTable&)> change;
};

// WithParamInterface is used instead of TestWithParam because TempFolder already derives from
// testing::Test, and a second Test base would make the fixture ambiguous.
class ChangeRoundTrip : public TempFolder, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeRoundTrip, ListAfterTheChangeComesBack) {
    EntryTable table = SampleTable();
    Recording recording(table, RecordPath());
    // The base is written by the first batch; the change under test is appended after it.
    table.SetCell(kName, 1, "Kamera");
    recording.Flush();
    GetParam().change(table);
    recording.Flush(2000);

    const RecordReading reading = ReadBack(RecordPath());
    ASSERT_EQ(reading.status, RecordReading::Status::kWhole) << reading.problem;
    // Without this a record that held just a fresh base with the final rows would pass too; the
    // count shows that a change was read and applied after the base.
    EXPECT_GT(reading.changes, 0u);
    EXPECT_EQ(reading.work.rows, RowsOf(table));
    EXPECT_EQ(reading.work.lastChangeMs, 2000);
    EXPECT_EQ(reading.work.filePath, "/home/eva/Data/vkl.ini");
}

// InsertRow and DeleteRow take no row number: they work from the table's current cell and clicked
// state, so this comes before them whenever a test wants a certain row.
void ClickRow(EntryTable& table, int row) {
    table.MoveCurrentCell(kPath, row);
    table.SetGridClicked(true);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ChangeRoundTrip,
    testing::Values(
        ChangeCase{"CellSet",
                   [](EntryTable& t) { t.SetCell(kPath, 3, "http://z.example/\x9A.jpg"); }},
        ChangeCase{"CellEmptied", [](EntryTable& t) { t.SetCell(kCam, 1, ""); }},
        ChangeCase{"HeadingWritten", [](EntryTable& t) { t.SetCell(kName, 0, "N\xE1zev"); }},
        ChangeCase{"InsertInTheMiddle",
                   [](EntryTable& t) {
                       ClickRow(t, 2);
                       t.InsertRow();
                       t.SetCell(kName, 2, "Nova");
                   }},
        ChangeCase{"InsertAtTheEnd", [](EntryTable& t) { t.InsertRowAtEnd(); }},
        ChangeCase{"DeleteInTheMiddle",
                   [](EntryTable& t) {
                       ClickRow(t, 2);
                       t.DeleteRow();
                   }},
        ChangeCase{"DeleteTheLast",
                   [](EntryTable& t) {
                       ClickRow(t, 4);
                       t.DeleteRow();
                   }},
        ChangeCase{"MoveUp",
                   [](EntryTable& t) {
                       t.MoveCurrentCell(kName, 3);
                       t.MoveCurrentRow(-1);
                   }},
        ChangeCase{"MoveDown",
                   [](EntryTable& t) {
                       t.MoveCurrentCell(kName, 1);
                       t.MoveCurrentRow(+1);
                   }},
        ChangeCase{"NewList", [](EntryTable& t) { t.MakeEmptyList(); }},
        ChangeCase{"AllRowsDeleted",
                   [](EntryTable& t) {
                       while (t.HasDataRows()) t.DeleteRow();
                   }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// In text mode the record carries the text, its byte order mark and its encoding instead of the
// rows, and all three have to come back for the file to be written as it was.
TEST_F(TempFolder, TextReplacesTheListAndGoesWhenDropped) {
    EntryTable table = SampleTable();
    Recording recording(table, RecordPath());
    recording.recorder.SetTextMode(true);
    RecordedText text;
    text.encoding.kind = FileEncoding::kUtf16Le;
    text.encoding.bomSize = 2;
    text.encoding.name = "UTF-16LE";
    text.bom = "\xFF\xFE";
    // The literal is split because e is a hex digit: written in one piece, \xBD and the e after it
    // would be read as a single longer escape.
    text.text =
        "[Main]\n01N=\xC5\xBD"
        "elezn\xC3\xA1 Ruda\n";
    recording.recorder.HoldText(text);
    recording.Flush(5000);

    RecordReading reading = ReadBack(RecordPath());
    ASSERT_EQ(reading.status, RecordReading::Status::kWhole) << reading.problem;
    ASSERT_TRUE(reading.work.text.has_value());
    EXPECT_EQ(reading.work.text->text, text.text);
    EXPECT_EQ(reading.work.text->bom, text.bom);
    EXPECT_EQ(reading.work.text->encoding, text.encoding);
    EXPECT_EQ(reading.work.lastChangeMs, 5000);

    // The text was saved: nothing is unsaved, the record goes.
    recording.recorder.DropText();
    recording.Flush();
    EXPECT_FALSE(fs::exists(RecordPath()));
}

// Saving and reloading both leave nothing unsaved, and it is the next flush that takes the file
// away, not the change of state itself.
TEST_F(TempFolder, RecordGoesWhenTheListIsSavedOrReloaded) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "save");
        EntryTable table = SampleTable();
        Recording recording(table, RecordPath());
        table.SetCell(kName, 2, "Jinak");
        recording.Flush();
        ASSERT_TRUE(fs::exists(RecordPath()));
        if (reload) {
            // No file has this name; loading it still replaces the list and leaves nothing
            // unsaved.
            LoadList(table, (dir_ / "missing.ini").string());
        } else {
            table.MarkUnchanged();
        }
        recording.Flush();
        EXPECT_FALSE(fs::exists(RecordPath()));
    }
}

// The writer thread does the work in the order handed in and tells of failures.
TEST_F(TempFolder, WriterKeepsTheOrderAndReportsFailures) {
    std::vector<std::string> problems;
    std::mutex problemsMutex;
    // The callback runs on the writer's thread, hence the mutex. The vector and the mutex are
    // declared before the writer, so they are destroyed after it and no late report can reach a
    // dead object.
    RecordWriter writer([&](const std::string& problem) {
        std::lock_guard<std::mutex> lock(problemsMutex);
        problems.push_back(problem);
    });
    EntryTable table = SampleTable();
    RecoveryRecorder recorder(table);
    const RecordBase base{"/data/vkl.ini", {}, false, 1};
    const std::string adopted = (dir_ / "adopted.obnova").string();
    WriteBytes(adopted, "old");
    for (int i = 1; i <= 50; ++i) {
        // The rows take turns, so each later text replaces one from four steps before: at the end
        // row 3 holds "zmena 50" and row 4 "zmena 47". Batches written out of order would leave an
        // older text in some row.
        table.SetCell(kName, 1 + i % 4, "zmena " + std::to_string(i));
        writer.Submit(RecordPath(), recorder.TakeWork(base));
        // Deleting another file goes through the same queue, between the first and the second
        // batch, and must not disturb the record being written.
        if (i == 1) writer.Delete(adopted);
    }
    writer.WaitIdle();
    EXPECT_EQ(ReadBack(RecordPath()).work.rows, RowsOf(table));
    EXPECT_FALSE(fs::exists(adopted));
    EXPECT_FALSE(writer.TakeFailure());

    table.SetCell(kName, 1, "nekam, kam nelze psat");
    recorder.Restart();
    // The folder does not exist, so the file cannot be created and the write has to fail.
    writer.Submit((dir_ / "missing-folder" / "r.obnova").string(), recorder.TakeWork(base));
    writer.WaitIdle();
    // Taking the failure clears it, so the second call answers false, while the callback has told
    // of the problem just once and with the path in its text.
    EXPECT_TRUE(writer.TakeFailure());
    EXPECT_FALSE(writer.TakeFailure());
    std::lock_guard<std::mutex> lock(problemsMutex);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("missing-folder"), std::string::npos);
}

// ---- The recovered list keeps what its cells refer to ----

// The cells of a recovered list refer into the record's bytes, or, when the record is mostly
// changes, into a buffer of the texts still in the list: either way the table holds them
// after the reading and its bytes are gone.
TEST_F(TempFolder, RecoveredTableOutlivesItsReading) {
    // With 40 edits the loop never reaches a flush and the one after it writes them all. With 3000
    // there are 60 flushes in the loop, and the 1500 long texts alone come to over 1,000,000 bytes
    // against a base of four short rows.
    const struct {
        const char* name;
        int edits;
    } cases[] = {{"few changes", 40}, {"changes far beyond the base", 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryTable table = SampleTable();
        Recording recording(table, RecordPath());
        table.SetCell(kName, 1, "Kamera");
        recording.Flush();
        for (int edit = 0; edit < c.edits; ++edit) {
            // Long texts (views) and short ones (held in place) alike.
            const std::string text = std::to_string(edit) + std::string(edit % 2 ? 3 : 700, 'x');
            // Column and row advance together, so the edits go round the same four cells and just
            // the last four texts are still in the list. The rest is dead weight in the record,
            // which is what the second case needs.
            table.SetCell(kName + edit % 4, 1 + edit % 4, text);
            if (edit % 50 == 49) recording.Flush(edit);
        }
        recording.Flush(c.edits);

        EntryTable recovered;
        {
            RecordReading reading = ReadBack(RecordPath());
            ASSERT_EQ(reading.status, RecordReading::Status::kWhole) << reading.problem;
            EXPECT_EQ(reading.work.rows, RowsOf(table));
            // The rows are moved into the table and the reading dies at the end of this block, so
            // the comparison after it would read freed memory if the table did not hold the texts
            // itself.
            FillTable(recovered, std::move(reading.work.rows));
        }
        EXPECT_EQ(RowsOf(recovered), RowsOf(table));
        recording.file.Remove();
    }
}

// ---- A torn or damaged tail ----

TEST_F(TempFolder, TornLastChangeIsLeftOutWhole) {
    // Two whole batches come first, so the file has a sound part of wholeSize bytes, and every cut
    // or damage below falls into the third batch.
    EntryTable table = SampleTable();
    Recording recording(table, RecordPath());
    table.SetCell(kName, 1, "Prvni");
    recording.Flush();
    table.SetCell(kPath, 2, "http://e.example/druha.jpg");
    recording.Flush();
    const std::vector<EntryRow> before = RowsOf(table);
    const std::size_t wholeSize = ReadBytes(RecordPath()).size();
    table.SetCell(kName, 3, "Treti, ktera se nezapise cela");
    recording.Flush();
    const std::string bytes = ReadBytes(RecordPath());
    ASSERT_GT(bytes.size(), wholeSize);

    // The batch is the change, then the time (a frame of 8 bytes). Cut or damaged anywhere:
    // the change is there whole or not at all.
    const std::size_t changeEnd = bytes.size() - (4 + 1 + 8 + 4);
    const std::vector<EntryRow> after = RowsOf(table);
    for (std::size_t size = wholeSize; size < bytes.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        const RecordReading reading = ReadRecord(std::string_view(bytes).substr(0, size));
        ASSERT_NE(reading.status, RecordReading::Status::kForeign);
        // A cut right after a change ends the record as cleanly as a whole one.
        EXPECT_EQ(reading.status == RecordReading::Status::kWhole,
                  size == wholeSize || size == changeEnd);
        // From changeEnd on just the time frame is cut, so the third change counts although the
        // time of its batch is lost.
        EXPECT_EQ(reading.work.rows, size < changeEnd ? before : after);
    }
    for (std::size_t at = wholeSize; at < bytes.size(); ++at) {
        SCOPED_TRACE("damaged at " + std::to_string(at));
        std::string damaged = bytes;
        // One flipped bit is enough for a frame to fail, whether it falls into the length, the
        // payload or the checksum. Unlike a cut, it can never leave a clean end, so the status is
        // kTornTail at each position.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        const RecordReading reading = ReadRecord(damaged);
        EXPECT_EQ(reading.status, RecordReading::Status::kTornTail);
        EXPECT_EQ(reading.work.rows, at < changeEnd ? before : after);
    }
    EXPECT_EQ(ReadRecord(bytes).work.rows, RowsOf(table));
}

// Changes mean nothing without the list they apply to, so a record whose base is missing, cut or
// damaged counts as foreign, not as torn, even when its header is right. The reading then gives a
// reason and no rows.
TEST(RecordReading, ForeignBytesAreRefusedWithoutHarm) {
    EntryTable table = SampleTable();
    std::string record = RecordHeader();
    AppendBaseFrame(record, RecordBase{"/data/vkl.ini", {}, false, 1}, &table);
    std::string otherVersion = record;
    otherVersion[8] = 9;
    std::string damagedBase = record;
    damagedBase[30] ^= 1;
    // The last case starts a frame whose length goes far beyond the bytes that follow; the reader
    // has to compare it with what is left before it uses it.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "[Main]\r\n01N=Kamera\r\n"},
        {"header alone", RecordHeader()},
        {"other version", otherVersion},
        {"damaged base", damagedBase},
        {"base cut short", record.substr(0, record.size() - 3)},
        {"huge length", RecordHeader() + std::string("\xFF\xFF\xFF\x7F\x01", 5)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const RecordReading reading = ReadRecord(bytes);
        EXPECT_EQ(reading.status, RecordReading::Status::kForeign);
        EXPECT_FALSE(reading.problem.empty());
        EXPECT_TRUE(reading.work.rows.empty());
    }
    // The untouched record, a base without any change, reads as whole, so the refusals above come
    // from what was done to the bytes.
    EXPECT_EQ(ReadRecord(record).status, RecordReading::Status::kWhole);
}

// A checksummed frame that does not fit the list (a row beyond it) is refused, not applied.
TEST(RecordReading, ChangeOutsideTheListIsRefused) {
    EntryTable table = SampleTable();
    std::string record = RecordHeader();
    AppendBaseFrame(record, RecordBase{"/data/vkl.ini", {}, false, 1}, &table);
    AppendSwapFrame(record, 1, 2);
    std::string bad = record;
    // The list has rows 0 to 4, so row 99 is outside it although the frame's checksum is right.
    // Reading ends here: the shift behind it is not applied either, and changes stays at 1 for the
    // swap of rows 1 and 2.
    AppendSwapFrame(bad, 1, 99);
    AppendShiftFrame(bad, 1, 4, -1);
    const RecordReading reading = ReadRecord(bad);
    EXPECT_EQ(reading.status, RecordReading::Status::kTornTail);
    EXPECT_EQ(reading.changes, 1u);
    EXPECT_EQ(reading.work.rows, ReadRecord(record).work.rows);
}

TEST(RecordNames, RecordsOfAFileShareTheirStem) {
    const std::string name = RecordFileName("/home/eva/Data/vkl.ini", "4711-ab12");
    const auto parsed = ParseRecordFileName(name);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->stem, RecordStem("/home/eva/Data/vkl.ini"));
    EXPECT_EQ(parsed->owner, "4711-ab12");
    EXPECT_NE(RecordStem("/home/eva/Data/vkl.ini"), RecordStem("/home/eva/Data/vkl2.ini"));
    // A record's name is 16 hex digits, a dash, an owner and the ending. The last three names each
    // break one part: an empty owner, a g among the digits, and something after the ending.
    for (const char* foreign : {"vkl.ini", "4711.lock", "0123456789abcdef-.obnova",
                                "0123456789abcdeg-1.obnova", "0123456789abcdef-1.obnova.tmp"}) {
        EXPECT_FALSE(ParseRecordFileName(foreign).has_value()) << foreign;
    }
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc32(""), 0u);
    // The usual check value of the CRC-32 used by zlib and PNG, which pins down the polynomial,
    // the bit order and the final inversion together.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    const std::string long_text(1000, '\xA7');
    // Passing the checksum of the first 500 bytes as the second argument continues from it, so a
    // text can be summed in pieces.
    EXPECT_EQ(Crc32(long_text.substr(500), Crc32(long_text.substr(0, 500))), Crc32(long_text));
}

// Long runs are folded where the processor can: every length around the folding's steps, from
// every alignment and continued from any checksum, gives what the tables give.
TEST(Crc32, FoldingAgreesWithTheTables) {
    std::string bytes(4096 + 64, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods; the fixed start gives the same bytes in every run.
        byte = static_cast<char>(state >> 24);
    }
    // The offsets are 0, 5, 10 and 15, so at most one of the four starts can lie on a 16-byte
    // boundary.
    for (std::size_t offset = 0; offset < 16; offset += 5) {
        for (std::size_t size = 0; size <= 300; ++size) {
            const std::string_view piece = std::string_view(bytes).substr(offset, size);
            ASSERT_EQ(Crc32(piece), Crc32Portable(piece)) << offset << " " << size;
            ASSERT_EQ(Crc32(piece, 0xDEADBEEF), Crc32Portable(piece, 0xDEADBEEF)) << size;
        }
    }
    EXPECT_EQ(Crc32(bytes), Crc32Portable(bytes));
    EXPECT_EQ(Crc32(std::string(100'000, '\xA7')), Crc32Portable(std::string(100'000, '\xA7')));
}

// ---- The user's file changed or went away meanwhile ----

TEST_F(TempFolder, RecoveryIsTheListNotTheFileAsItIsNow) {
    const fs::path data = dir_ / "vkl.ini";
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "file deleted" : "file changed");
        WriteBytes(data,
                   "[Main]\r\n1N=Most\r\n1C=http://a.example/most.jpg\r\n"
                   "2N=Brana\r\n2C=http://a.example/brana.jpg\r\n");
        EntryTable table;
        LoadList(table, data.string());
        // Taken before the file is touched again: this is the stamp the record has to give back,
        // so that a later look at the file can tell that it is another one now.
        const FileStamp loaded = StampOf(data.string());
        Recording recording(table, RecordPath());
        table.SetCell(kName, 1, "Most pres reku");
        RecordBase base{data.string(), loaded, false, 1};
        // The heading and two entries, so the row appended below is row 3.
        ASSERT_EQ(table.RowCount(), 3);
        recording.file.Do(recording.recorder.TakeWork(base));
        table.InsertRowAtEnd();
        table.SetCell(kName, 3, "Treti");
        // This flush hands in a base with another path and an empty stamp. The stamp read back is
        // still the loaded one, because the base was written with the first batch and this one
        // only appends changes.
        recording.Flush();

        if (deleted) {
            fs::remove(data);
        } else {
            WriteBytes(data, "[Main]\r\n1N=Uplne jiny seznam\r\n");
        }
        const RecordReading reading = ReadBack(RecordPath());
        ASSERT_EQ(reading.status, RecordReading::Status::kWhole) << reading.problem;
        EXPECT_EQ(reading.work.fileStamp, loaded);
        EXPECT_NE(StampOf(data.string()), reading.work.fileStamp);

        EntryTable recovered;
        FillTable(recovered, reading.work.rows);
        EXPECT_EQ(RowsOf(recovered), RowsOf(table));
        recording.file.Remove();
    }
}

// ---- A writer killed at random moments ----

// The child's changes: the same seed gives the same sequence, so the parent can rebuild the
// list after any number of them.
class ChangeMaker {
public:
    explicit ChangeMaker(unsigned seed) : random_(seed) {}
    // The table and the seed together decide the sequence: how many numbers a call draws depends
    // on the kind of change, and the row on the current row count. A replay therefore has to start
    // from the same table and make every call, including those that change nothing.
    void Next(EntryTable& table) {
        const int rows = table.RowCount() - 1;
        // Picks a data row from 1 to rows, never the heading; with 4 rows a draw of 10 gives 10 %
        // 4 = 2, row 3. The max keeps the remainder from dividing by zero.
        const int row = 1 + static_cast<int>(random_() % static_cast<unsigned>(std::max(rows, 1)));
        switch (random_() % 8) {
            case 0:
                ClickRow(table, row);
                table.InsertRow();
                break;
            case 1:
                // Keeps at least three entries in the list. With fewer to spare the call changes
                // nothing but still counts as one.
                if (rows > 3) {
                    ClickRow(table, row);
                    table.DeleteRow();
                }
                break;
            case 2:
                table.MoveCurrentCell(kName, row);
                // The last row goes up and the others go down, so the move stays inside the list.
                table.MoveCurrentRow(row == rows ? -1 : +1);
                break;
            default:
                table.SetCell(kName + static_cast<int>(random_() % 4), row,
                              "text " + std::to_string(random_() % 100000));
                break;
        }
    }

private:
    std::mt19937 random_;
};

// Runs until it is killed. If a report cannot be written it leaves through _exit, which skips the
// exit handlers and buffers that the fork copied from the test program.
[[noreturn]] void RunChild(const std::string& path, unsigned seed, int reportFd) {
    EntryTable table = SampleTable();
    ChangeMaker maker(seed);
    Recording recording(table, path);
    // Batch sizes come from a generator of their own, so they take no numbers from the maker and
    // the parent can replay the changes without knowing the batches.
    std::mt19937 batch(seed + 1);
    for (std::int32_t done = 0;;) {
        const int changes = 1 + static_cast<int>(batch() % 20);
        for (int i = 0; i < changes; ++i) maker.Next(table);
        done += changes;
        // The running count goes in as the time: after batches of 7 and 12 changes the record says
        // 19. The flush has to come before the report, or the parent would expect changes that
        // never reached the file.
        recording.Flush(done);
        // Only now is the batch on the disk.
        if (::write(reportFd, &done, sizeof done) != sizeof done) ::_exit(2);
    }
}

TEST_F(TempFolder, KilledWriterKeepsEveryReportedChange) {
    // The fixed seed repeats the lists and the numbers of reports; the exact moment of each kill
    // still varies from run to run.
    std::mt19937 random(20261214);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(RecordPath());
        const unsigned seed = random();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunChild(RecordPath(), seed, fds[1]);
        }
        ::close(fds[1]);
        // Let it report a random number of batches, then kill it wherever it is.
        const int reports = 1 + static_cast<int>(random() % 40);
        std::int32_t reported = 0;
        for (int i = 0; i < reports; ++i) {
            ASSERT_EQ(::read(fds[0], &reported, sizeof reported),
                      static_cast<ssize_t>(sizeof reported));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Reports written before the kill still count.
        for (std::int32_t more = 0; ::read(fds[0], &more, sizeof more) == sizeof more;) {
            reported = more;
        }
        ::close(fds[0]);
        // Makes sure the child died of the signal and did not leave by itself after a failed
        // report.
        ASSERT_TRUE(WIFSIGNALED(status));

        const RecordReading reading = ReadBack(RecordPath());
        ASSERT_NE(reading.status, RecordReading::Status::kForeign) << reading.problem;
        // Every reported batch is there; a batch being written when the child died may be
        // there in part, but only as whole changes.
        ASSERT_GE(reading.work.lastChangeMs, reported);
        EntryTable expected = SampleTable();
        ChangeMaker maker(seed);
        std::int64_t made = 0;
        // The recorded time is the number of changes made up to the last whole batch, so this many
        // calls rebuild the list as it was then.
        for (; made < reading.work.lastChangeMs; ++made) maker.Next(expected);
        bool found = RowsOf(expected) == reading.work.rows;
        // A batch has at most 20 changes, and those that reached the file before its time frame
        // are in the rows but not in the count. With 19 recorded and three changes of the next
        // batch written, the match comes after 22.
        for (int extra = 0; !found && extra < 20; ++extra) {
            maker.Next(expected);
            found = RowsOf(expected) == reading.work.rows;
        }
        EXPECT_TRUE(found) << "recovered list is no state of the child's list after change "
                           << reading.work.lastChangeMs;
    }
}

}  // namespace
}  // namespace lomtrak
