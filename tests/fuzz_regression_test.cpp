// Inputs that the fuzz targets found faults with, replayed on every test run (the sanitizer
// build shows the undefined behaviour ones). Each row: a file, a write, what must read back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/ini_document.h"

namespace lomtrak {
namespace {

using namespace std::string_literals;

struct Finding {
    const char* name;
    std::string file;
    std::string_view value;  // a default view has no data pointer at all
};

void PrintTo(const Finding& finding, std::ostream* os) { *os << finding.name; }

class FuzzFindingTest : public testing::TestWithParam<Finding> {};

TEST_P(FuzzFindingTest, WriteReadsBackAndKeepsOtherLines) {
    IniDocument ini(GetParam().file);
    ini.Write("Main", "1N", GetParam().value);
    EXPECT_EQ(ini.Read("Main", "1N", "<missing>"), GetParam().value);
    const std::string bytes = ini.Bytes();
    EXPECT_EQ(IniDocument(bytes).Read("Main", "1N", "<missing>"), GetParam().value);
    EXPECT_EQ(bytes.substr(0, GetParam().file.size()), GetParam().file);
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
