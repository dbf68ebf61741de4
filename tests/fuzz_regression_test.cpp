// Inputs that the fuzz targets found faults with, replayed on every test run (the sanitizer
// build shows the undefined behaviour ones). Each row: a file and a value, run through the
// reference model the fuzz target checks against and through the program's own load and save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/data_file.h"
#include "core/entry_table.h"
#include "tests/ini_document.h"
#include "tests/reference_save.h"

namespace lomtrak {
namespace {

using namespace std::string_literals;

struct Finding {
    const char* name;
    std::string file;
    std::string_view value;  // a default view has no data pointer at all
};

void PrintTo(const Finding& finding, std::ostream* os) { *os << finding.name; }

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FuzzFindingTest : public testing::TestWithParam<Finding> {};

TEST_P(FuzzFindingTest, ModelWriteReadsBackAndKeepsOtherLines) {
    IniDocument ini(GetParam().file);
    ini.Write("Main", "1N", GetParam().value);
    EXPECT_EQ(ini.Read("Main", "1N", "<missing>"), GetParam().value);
    const std::string bytes = ini.Bytes();
    EXPECT_EQ(IniDocument(bytes).Read("Main", "1N", "<missing>"), GetParam().value);
    EXPECT_EQ(bytes.substr(0, GetParam().file.size()), GetParam().file);
}

// The load reads what the model reads; with the value as the name and Cam of a row added after
// the others, the save writes what the model's save writes, and a load of the saved file gives
// the list back up to its first empty name.
TEST_P(FuzzFindingTest, ProgramLoadAndSaveAgreeWithTheModel) {
    // CTest runs each case as a process of its own, side by side: each needs its own file.
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                                       ("fuzz_finding_" + std::to_string(::getpid()) + ".ini");
    WriteBytes(path, GetParam().file);
    EntryTable table;
    LoadList(table, path.string());
    ASSERT_EQ(test::RowsOf(table), test::RowsOf(IniDocument(GetParam().file)));
    const int rows = table.RowCount() - 1;
    table.SetRowCount(rows + 2);
    table.SetCell(kNumber, rows + 1, std::to_string(rows + 1));
    table.SetCell(kName, rows + 1, GetParam().value);
    table.SetCell(kCam, rows + 1, GetParam().value);
    const test::Rows saved = test::RowsOf(table);
    const std::optional<std::string> expected = test::ReferenceSave(saved, GetParam().file);

    SaveEntries(table, path.string());
    EXPECT_EQ(ReadBytes(path), expected.value_or(GetParam().file));
    EntryTable reread;
    LoadList(reread, path.string());
    test::Rows wanted = saved;
    wanted.erase(
        std::find_if(wanted.begin(), wanted.end(), [](const auto& row) { return row[0].empty(); }),
        wanted.end());
    EXPECT_EQ(test::RowsOf(reread), wanted);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Findings, FuzzFindingTest,
    testing::Values(
        // memcpy was handed the null data pointer of an empty view (undefined behaviour).
        Finding{"EmptyValueWithoutData", "", std::string_view()},
        Finding{"EmptyValueWithoutDataAfterKeys", "[Main]\r\n2N=b\r\n", std::string_view()}),
    [](const testing::TestParamInfo<Finding>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lomtrak
