// The list save rewrites section Main in one walk over the file. It must give exactly the bytes
// that writing every field with IniDocument::Write and removing the dropped keys with
// IniDocument::Remove gives, which is how the save used to work and what the reference
// document's own tests pin down. These tests run both on the same files and lists and compare the
// results byte for byte, including the cases where nothing may be written and where a value is
// refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "core/file_encoding.h"
#include "core/file_error.h"
#include "core/ini_file.h"
#include "tests/ini_document.h"
#include "tests/reference_encoding.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::TableOf;
using namespace std::string_literals;

// What a save did: the file afterwards (nullopt: not rewritten), or the refusal's text, and
// the progress reports on the way.
struct Outcome {
    std::optional<std::string> written;
    std::string error;
    std::vector<std::string> progress;
};

SaveProgress Recorder(std::vector<std::string>& log) {
    return SaveProgress{[&log](int max) { log.push_back("max " + std::to_string(max)); },
                        [&log](int pos) { log.push_back("pos " + std::to_string(pos)); }};
}

// How the first cell of a refused save is told here: its row and table column.
std::string CellRefusal(std::size_t row, int column) {
    return "cell " + std::to_string(row) + "," + std::to_string(column);
}

// The first cell in row order that is no UTF-8 text, which a Unicode file cannot take, or "".
std::string FirstNonUtf8Cell(const Entries& entries) {
    for (std::size_t n = 1; n <= entries.size(); ++n) {
        for (int field = 0; field < 4; ++field) {
            if (!test::ReferenceUtf8ToUtf16Le(entries[n - 1][field])) {
                return CellRefusal(n, kName + field);
            }
        }
    }
    return "";
}

// The save as it was built on the codec's lookups: a Write per field in row order, a Remove
// for each empty Cam or format cell, then the Remove of the entries a longer earlier list
// left, written out only when something changed.
// A UTF-16LE file is worked on as its UTF-8 text and converted back; a file of an encoding that
// cannot be written back is refused before anything else, and so is a list with a cell that is
// no UTF-8 text for a file whose text is UTF-8. The cells are taken to be in the file's own
// text encoding, so no other conversion comes into it.
Outcome ReferenceSave(const Entries& entries, const std::optional<std::string>& file) {
    Outcome outcome;
    if (file && test::ReferenceEncodingOf(*file) == FileEncoding::kUnwritable) {
        outcome.error = "refused";
        return outcome;
    }
    const FileEncoding::Kind kind = file ? test::ReferenceEncodingOf(*file) : FileEncoding::kCp1250;
    if (kind == FileEncoding::kUtf8 || kind == FileEncoding::kUtf16Le) {
        outcome.error = FirstNonUtf8Cell(entries);
        if (!outcome.error.empty()) return outcome;
    }
    const bool utf16 = file && file->starts_with("\xFF\xFE");
    const SaveProgress progress = Recorder(outcome.progress);
    IniDocument ini = !file   ? IniDocument()
                      : utf16 ? IniDocument(*test::ReferenceUtf16LeToUtf8(file->substr(2)))
                              : IniDocument(*file);
    const auto key = [](int n, char letter) { return std::to_string(n) + letter; };
    const int rows = static_cast<int>(entries.size()) + 1;
    try {
        progress.setMaximum(rows);
        for (int n = 1; n < rows; ++n) {
            progress.setPosition(n);
            const std::vector<std::string>& row = entries[n - 1];
            ini.Write("Main", key(n, 'N'), row[0]);
            ini.Write("Main", key(n, 'C'), row[1]);
            for (int field : {2, 3}) {
                const std::string k = key(n, "NCTF"[field]);
                if (row[field].empty()) {
                    ini.Remove("Main", k);
                } else {
                    ini.Write("Main", k, row[field]);
                }
            }
        }
        for (int n = rows; !ini.Read("Main", key(n, 'N')).empty(); ++n) {
            for (char letter : {'N', 'C', 'T', 'F'}) ini.Remove("Main", key(n, letter));
        }
    } catch (const IniValueError& e) {
        outcome.error = e.what();
        return outcome;
    }
    if (ini.IsModified()) outcome.written = ini.Bytes();
    if (utf16 && outcome.written) {
        outcome.written = "\xFF\xFE" + *test::ReferenceUtf8ToUtf16Le(*outcome.written);
    }
    return outcome;
}

class SaveMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lomtrak-save-merge-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs SaveEntries on `file` (nullopt: no file yet) and compares with the reference. The
    // list's cells are in the text encoding of the file, as after a load of it.
    void ExpectSameAsReference(const Entries& entries, const std::optional<std::string>& file) {
        const fs::path path = dir_ / "vkl.ini";
        fs::remove(path);
        if (file) std::ofstream(path, std::ios::binary) << *file;
        struct stat before {};
        const bool existed = ::stat(path.c_str(), &before) == 0;

        Outcome actual;
        try {
            EntryTable table = TableOf(entries);
            table.SetEncoding(file ? DetectEncoding(*file) : FileEncoding{});
            SaveEntries(table, path.string(), Recorder(actual.progress));
        } catch (const IniValueError& e) {
            actual.error = e.what();
        } catch (const EncodingError&) {
            actual.error = "refused";
        } catch (const UnwritableCharacterError& e) {
            actual.error = CellRefusal(static_cast<std::size_t>(e.row()), e.column());
        }
        struct stat after {};
        const bool exists = ::stat(path.c_str(), &after) == 0;
        // A file that was not rewritten is still the very same file (a rewrite renames a new
        // one over it).
        const bool rewritten =
            exists && (!existed || before.st_ino != after.st_ino || before.st_dev != after.st_dev);
        if (rewritten) {
            std::ifstream in(path, std::ios::binary);
            actual.written =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        const Outcome expected = ReferenceSave(entries, file);
        EXPECT_EQ(actual.error, expected.error);
        EXPECT_EQ(actual.progress, expected.progress);
        ASSERT_EQ(actual.written.has_value(), expected.written.has_value());
        if (expected.written) {
            EXPECT_EQ(*actual.written, *expected.written);
        }
        if (!rewritten) {
            EXPECT_EQ(exists, existed);
        }
    }

    fs::path dir_;
};

std::string Utf16(const std::string& utf8) { return "\xFF\xFE" + *Utf8ToUtf16Le(utf8); }

// Lists tried against every tricky file below.
const std::vector<Entries>& Lists() {
    static const std::vector<Entries> lists = {
        {},
        {{"Kamera 1", "http://a/\xA7t.jpg", "1", "yyyymmdd"}},
        {{"Kamera 1", "p1", "", ""}, {"", "p2", "c2", ""}, {"Jm\xE9no", "", "", "f3"}},
        {{" lead", "trail ", "\"q\"", "'s'"}, {"a=b;c", "[x]", "\t", "\"open"}},
        {{"one", "two", "three", "four"},
         {"one", "two", "three", "four"},
         {"n3", "c3", "t3", "f3"},
         {"n4", "c4", "t4", "f4"},
         {"n5", "c5", "t5", "f5"}},
        {{"new", "line\nbreak", "", ""}},
        {{"ok", "ok", "", "cr\rhere"}},
        {{"nul"s, "a\0b"s, "", ""}},
        {{"\xC5\xBEluva", "\xF0\x9F\x93\xB7", "\v", "a\f"}, {"", "\xE0\xB4\x8A", "", ""}},
        {{"a", "", "", ""}, {"b", "", "", ""}},
    };
    return lists;
}

TEST_F(SaveMergeTest, TrickyFilesGiveTheBytesOfTheLookupSave) {
    const std::vector<std::optional<std::string>> files = {
        std::nullopt,
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF[Main]\r\n1N=old\r\n",
        "[Main]\r\n1N=Kamera 1\r\n1C=http://a/\xA7t.jpg\r\n1T=1\r\n1F=yyyymmdd\r\n",
        "[Other]\r\nk=v\r\n",
        "[Other]\r\nk=v",
        "; comment only",
        "[main]\n1n=x\n1c=y\n\n; end of list\n\n[Other]\n1N=keep\n",
        "[ Main ]\r1N = spaced \r1C\t=\t'quoted'\r",
        "[Main]\r\n1N=a\n1C=b\r2N=c\r\n2C=d",
        "[Main]\r\n1N=a\r\n1N=dup\r\n1T=t\r\n1t=dup t\r\n[Main]\r\n1N=second block\r\n",
        "[Main]\r\n1N=a\r\n1F=f\r\n2N=b\r\n2T=t\r\n3N=c\r\n3C=c\r\n3T=\r\n5N=after gap\r\n",
        "[Main]\r\n1N=a\r\n2N=b\r\n3N=\r\n4N=d\r\n",
        "[Main]\r\n01N=leading zero\r\n1 N=blank\r\n+1N=plus\r\n1NN=long\r\n1X=x\r\n",
        "[Main]\r\n1N=\"q\"\r\n1C=  \r\n1T=\"\"\r\n1F='x'\r\n",
        "[Main]\r\n[Main\r\n1N=broken header above\r\n=no key\r\n  ; indented\r\n",
        "x=before any section\r\n[Main]\r\n; only a comment\r\n",
        "[Main]",
        "[Main]\r\n1N=a\r\n; trailing comment\r\n\r\n",
        "[Main]\r\n1N=ok\r\n1C=a\0b\r\n"s,
        "[Main]\r\n1N=n\r\n1C=c\r\n1T=t\r\n1F=f\r\n2N=n\r\n2C=c\r\n2T=t\r\n2F=f\r\n"
        "6N=n\r\n6C=c\r\n6T=t\r\n6F=f\r\n7N=n\r\n8N=n\r\n8T=t\r\n",
        "[Other]\r\n1N=x\r\n[MAIN]\r\n2N=two\r\n[Third]\r\n[main]\r\n1N=late\r\n",
        // Keys without '=', values ending at a NUL, white space of the C locale.
        "[Main]\r\n1N\r\n  1C  \r\n1N=shadowed\r\n2N\r\n2T",
        "[Main]\r\n1N=a\0tail\r\n1C=\0\r\n1T=\"b\0\"\r\n2N=\0x\r\n"s,
        "[Main]\r\n\v1N\f=\va\f\r\n\f1C\v=\xA0x\xA0\r\n2N=\v\f\r\n",
        Utf16("[Main]\r\n1N=Kamera 1\r\n1C=\xC5\xBEluva\r\n; \xE0\xB4\x8A\r\n[Other]\r\nk=v"),
        Utf16("\xEF\xBB\xBF[Main]\n1N=\xF0\x9F\x93\xB7\r2N=a\0b\r\n1C\r\n"s),
        "\xFF\xFE",
        "\xFE\xFF\0[\0M\0a\0i\0n\0]\0\r\0\n"s,
        "\xFF\xFE\0\0[\0\0\0"s,
        "\xFF\xFE[\0\x00\xD8]\0"s,
    };
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (std::size_t l = 0; l < Lists().size(); ++l) {
            SCOPED_TRACE("file " + std::to_string(f) + ", list " + std::to_string(l));
            ExpectSameAsReference(Lists()[l], files[f]);
        }
    }
}

// Files and lists built from small pools, so that keys, duplicates, sections and values meet
// in every combination.
TEST_F(SaveMergeTest, RandomFilesAndListsGiveTheBytesOfTheLookupSave) {
    std::mt19937 random(20261214);
    const auto pick = [&random](const auto& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    };
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const std::vector<std::string> headers = {"[Main]", "[main]", " [ MAIN ] ", "[Other]",
                                              "[Main",  "[x]y",   "[Main];c"};
    const std::vector<std::string> keys = {"1N", "1C",  "1T",  "1F",  "2N", "2C", "2T", "2F",
                                           "3N", "3C",  "3t",  "3f",  "4N", "4T", "5N", "6N",
                                           "1n", "01N", " 2N", "2N ", "7N", "k",  "2X"};
    const std::vector<std::string> values = {
        "",  "a",  "b",    " a ", "\"a\"", "'a'", "\"", "x=y",   "\xE1\xE8", "a\0b"s,
        "a", "\t", "\"\"", "; c", "[s]",   "a ",  " b", "\va\f", "\xC5\xBE", "\xA0"};
    const std::vector<std::string> breaks = {"\r\n", "\r\n", "\n", "\r"};
    const std::vector<std::string> others = {"",   "; comment", "   ",  "no equals sign",
                                             "=x", "1N",        " 2T ", "\v"};

    for (int round = 0; round < 400; ++round) {
        std::optional<std::string> file;
        if (!chance(5)) {
            file.emplace(chance(10) ? "\xEF\xBB\xBF" : "");
            const int lines = std::uniform_int_distribution<int>(0, 24)(random);
            for (int i = 0; i < lines; ++i) {
                if (chance(12)) {
                    *file += pick(headers);
                } else if (chance(15)) {
                    *file += pick(others);
                } else {
                    *file += pick(keys) + (chance(20) ? " = " : "=") + pick(values);
                }
                if (i + 1 < lines || !chance(25)) *file += pick(breaks);
            }
        }
        // Some files go as UTF-16LE, where their text is valid UTF-8.
        if (file && chance(15) && IsValidUtf8(*file)) *file = Utf16(*file);
        Entries entries(std::uniform_int_distribution<std::size_t>(0, 5)(random));
        for (auto& row : entries) {
            for (int field = 0; field < 4; ++field) {
                // Mostly values a file may already hold, so that many keys stay unchanged.
                row.push_back(chance(3) ? "bad\nvalue" : pick(values));
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSameAsReference(entries, file);
        if (HasFailure()) return;
    }
}

// Values are checked a word at a time; a break or NUL must be found wherever it lies, and
// bytes near them in value (other control bytes, their CP1250 counterparts with the top bit
// set) must pass.
TEST(SaveValueCheckTest, LineBreaksAndNulsAreFoundAtEveryPlace) {
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (char bad : {'\r', '\n', '\0'}) {
                std::string value(length, 'a');
                value[at] = bad;
                SCOPED_TRACE("length " + std::to_string(length) + ", at " + std::to_string(at) +
                             ", byte " + std::to_string(static_cast<int>(bad)));
                EXPECT_THROW(IniFile::CheckValue("Main", "1N", value), IniValueError);
            }
            for (char near :
                 {'\x01', '\x0B', '\x0C', '\x0E', '\x0F', '\x10', '\x8A', '\x8D', '\x80', '\xFF'}) {
                std::string value(length, '\xFE');
                value[at] = near;
                EXPECT_NO_THROW(IniFile::CheckValue("Main", "1N", value));
            }
        }
    }
}

}  // namespace
}  // namespace lomtrak
