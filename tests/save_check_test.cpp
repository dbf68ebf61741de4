/*
 * Builds small lists as tables and checks which row, if any, FirstRowLostOnSave reports for each.
 * A load stops at the first empty name, so a nameless row matters only when it or a later row
 * still holds text.
 */
#include "core/save_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lomtrak {
namespace {

using Row = std::array<std::string, 4>;  // name, path, cam, format

struct SaveCheckCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<Row> rows;
    // Table row counted from 1, or 0 when nothing would be lost: names "a", "", "c" give 2.
    int expected;
};

EntryTable TableOf(const std::vector<Row>& rows) {
    EntryTable table;
    // Row 0 is the heading, so two data rows need a count of three.
    table.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        table.SetCell(kNumber, r + 1, std::to_string(r + 1));
        // Relies on the four text columns being consecutive from kName, in the order of Row.
        for (int c = 0; c < 4; ++c) table.SetCell(kName + c, r + 1, rows[r][c]);
    }
    return table;  // every row carries its number, which is not text of the user's
}

class SaveCheckTest : public ::testing::TestWithParam<SaveCheckCase> {};

TEST_P(SaveCheckTest, FindsTheRowTheNextLoadEndsBefore) {
    EXPECT_EQ(FirstRowLostOnSave(TableOf(GetParam().rows)), GetParam().expected);
}

// Wholly empty rows at the end expect 0, however many there are.
INSTANTIATE_TEST_SUITE_P(
    Lists, SaveCheckTest,
    ::testing::Values(
        SaveCheckCase{"NoDataRows", {}, 0},
        SaveCheckCase{"AllNamed", {{"a", "p", "", ""}, {"b", "", "", ""}}, 0},
        SaveCheckCase{"JustAddedEmptyLastRow", {{"a", "p", "1", "f"}, {"", "", "", ""}}, 0},
        SaveCheckCase{
            "SeveralEmptyRowsAtTheEnd", {{"a", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}}, 0},
        SaveCheckCase{"OnlyRowWhollyEmpty", {{"", "", "", ""}}, 0},
        SaveCheckCase{"LastRowWithPathOnly", {{"a", "", "", ""}, {"", "p", "", ""}}, 2},
        SaveCheckCase{"FirstRowWithCamOnly", {{"", "", "3", ""}}, 1},
        SaveCheckCase{"FormatOnly", {{"a", "", "", ""}, {"", "", "", "hh"}}, 2},
        SaveCheckCase{
            "EmptyRowBeforeNamedRow", {{"a", "", "", ""}, {"", "", "", ""}, {"c", "", "", ""}}, 2},
        SaveCheckCase{"FirstOfTwoEmptyRowsBeforeNamedRow",
                      {{"", "", "", ""}, {"", "", "", ""}, {"c", "", "", ""}},
                      1},
        SaveCheckCase{"EmptyRowBeforeRowWithPathOnly",
                      {{"a", "", "", ""}, {"", "", "", ""}, {"", "p", "", ""}},
                      2},
        SaveCheckCase{
            "FirstNamelessRowWins", {{"a", "", "", ""}, {"", "p", "", ""}, {"", "q", "", ""}}, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lomtrak
