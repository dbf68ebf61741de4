// Which records are offered when a file is opened, and in what order: the folder's files as
// the program finds them, its owners alive or gone, its bytes readable or not.
#include "core/recovery_offer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_files.h"

namespace lomtrak {
namespace {

const std::string kFile = "/home/eva/Data/vkl.ini";

// A whole record of `file` whose last change was at `timeMs`, holding `name` in row 1.
std::string Record(const std::string& file, std::int64_t timeMs, const std::string& name = "A") {
    const EntryTable table = test::TableOf({{name, "p", "", ""}});
    // The header must come first and the base frame second, the order in which a record is read
    // back.
    std::string bytes = RecordHeader();
    AppendBaseFrame(bytes, RecordBase{file, {}, false, timeMs}, &table);
    return bytes;
}

// The same record with a change after the base that is cut short.
std::string TornRecord(const std::string& file, std::int64_t timeMs) {
    std::string bytes = Record(file, timeMs);
    AppendTimeFrame(bytes, timeMs + 1000);
    // Only the last byte of the time frame is lost. The base before it stays whole, so the work
    // can still be offered.
    bytes.pop_back();
    return bytes;
}

// The name is built from both the file and the owner, which lets a record of another file be
// passed over by its name alone.
std::string NameOf(const std::string& owner, const std::string& file = kFile) {
    return RecordFileName(file, owner);
}

struct Folder {
    // Each file's bytes; a file missing here cannot be read.
    std::map<std::string, std::string> bytes;
    std::set<std::string> running;  // owners whose program runs
    // In the order the folder lists them, which is also the order in which owners are asked about
    // and the order kept between equal times.
    std::vector<std::string> names;
};

struct OfferCase {
    const char* what;
    Folder folder;
    std::vector<std::string> offered;   // names, in the order offered
    std::vector<std::string> noted;     // names passed over or offered with a note
    // Proves how early a record is dropped: this program's own record and those of other files
    // must not cause a lock to be tried.
    std::vector<std::string> askedFor;  // owners whose lock was tried
};

// A file that only shares the hash gets past the name test, so its owner is asked about, and it is
// dropped without a note once its content names another path. A record that is unreadable or of
// another format is noted, but a lock file is skipped silently.
std::vector<OfferCase> Cases() {
    const std::string gone1 = NameOf("100-aa"), gone2 = NameOf("200-bb"), gone3 = NameOf("300-cc");
    return {
        {"a record of a program that is gone",
         {{{gone1, Record(kFile, 5)}}, {}, {gone1}},
         {gone1},
         {},
         {"100-aa"}},
        {"the latest change first",
         {{{gone1, Record(kFile, 5)}, {gone2, Record(kFile, 9)}, {gone3, Record(kFile, 7)}},
          {},
          {gone1, gone2, gone3}},
         {gone2, gone3, gone1},
         {},
         {"100-aa", "200-bb", "300-cc"}},
        {"the same time keeps the folder's order",
         {{{gone1, Record(kFile, 5)}, {gone2, Record(kFile, 5)}}, {}, {gone2, gone1}},
         {gone2, gone1},
         {},
         {"200-bb", "100-aa"}},
        {"a running program's record is neither read nor offered",
         {{}, {"100-aa"}, {gone1}},
         {},
         {},
         {"100-aa"}},
        {"this program's own record",
         {{{NameOf("own-11"), Record(kFile, 5)}}, {}, {NameOf("own-11")}},
         {},
         {},
         {}},
        {"a record of another file is not even asked about",
         {{{NameOf("100-aa", "/x.ini"), Record("/x.ini", 5)}}, {}, {NameOf("100-aa", "/x.ini")}},
         {},
         {},
         {}},
        {"another file whose name has the same hash",
         {{{gone1, Record("/elsewhere.ini", 5)}}, {}, {gone1}},
         {},
         {},
         {"100-aa"}},
        {"a torn record is offered with a note",
         {{{gone1, TornRecord(kFile, 5)}}, {}, {gone1}},
         {gone1},
         {gone1},
         {"100-aa"}},
        {"a file of another format",
         {{{gone1, "no record"}}, {}, {gone1}},
         {},
         {gone1},
         {"100-aa"}},
        {"a record that cannot be read", {{}, {}, {gone1}}, {}, {gone1}, {"100-aa"}},
        {"a file that is no record's, and a lock file",
         {{{"notes.txt", "x"}}, {}, {"notes.txt", "100-aa.lock"}},
         {},
         {"notes.txt"},
         {}},
    };
}

TEST(RecoveryOffer, OffersTheRecordsOfProgramsThatAreGoneLatestFirst) {
    for (const OfferCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> asked;
        const RecordsToOffer chosen = ChooseRecordsToOffer(
            c.folder.names, kFile, "own-11",
            [&](const std::string& owner) {
                asked.push_back(owner);
                // True means that the owner is gone and its record may be read.
                return c.folder.running.count(owner) == 0;
            },
            [&](const std::string& name) -> std::optional<std::string> {
                // Must come before the lookup, because a running program may still be writing its
                // record. The result of the parse is used unchecked, which relies on this function
                // being called only for names that parse as a record's.
                EXPECT_EQ(c.folder.running.count(ParseRecordFileName(name)->owner), 0u)
                    << "read a running program's record";
                const auto found = c.folder.bytes.find(name);
                // An empty result stands for a failed read, unlike an empty file, which would be
                // an empty string.
                if (found == c.folder.bytes.end()) return std::nullopt;
                return found->second;
            });
        std::vector<std::string> offered, noted;
        for (const RecordToOffer& offer : chosen.offers) {
            offered.push_back(offer.name);
            // Guards against offering the work of a file whose name merely has the same hash.
            EXPECT_EQ(offer.work.filePath, kFile);
        }
        for (const RecordNote& note : chosen.notes) {
            noted.push_back(note.name);
            EXPECT_FALSE(note.problem.empty());
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(noted, c.noted);
        // The owners are asked in folder order, although the offers are sorted by time: with times
        // 5, 9 and 7 the locks are tried as 100, 200, 300 and the offers come as 200, 300, 100.
        EXPECT_EQ(asked, c.askedFor);
    }
}

TEST(RecoveryOffer, TheOfferHoldsTheRecordedWork) {
    const std::string name = NameOf("100-aa");
    const RecordsToOffer chosen = ChooseRecordsToOffer(
        {name}, kFile, "own-11", [](const std::string&) { return true; },
        [&](const std::string&) -> std::optional<std::string> {
            return Record(kFile, 1'700'000'000'000, "Brno");
        });
    ASSERT_EQ(chosen.offers.size(), 1u);
    EXPECT_EQ(chosen.offers[0].work.lastChangeMs, 1'700'000'000'000);
    // The heading row counts, so one recorded entry makes two rows.
    ASSERT_EQ(chosen.offers[0].work.rows.size(), 2u);
    // The recorded rows take the row first and the column second, the reverse of EntryTable::Cell.
    EXPECT_EQ(chosen.offers[0].work.rows.Cell(1, kName), "Brno");
}

}  // namespace
}  // namespace lomtrak
