// The one rule that turns an entry's path into a local file, for the preview and the camera
// check alike.
#include "core/local_path.h"

#include <gtest/gtest.h>

#include <string_view>

namespace lomtrak {
namespace {

struct LocalCase {
    // Also names the generated test, so it must be unique and free of blanks and punctuation.
    const char* name;
    std::string_view path;
    std::string_view workingDir;
    std::string_view file;
};

// GoogleTest finds this through the namespace of LocalCase, so it has to stay beside the type.
// Failures then show the case's name rather than its raw bytes.
void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class LocalFilePathTest : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalFilePathTest, NamesTheFile) {
    EXPECT_EQ(LocalFilePath(GetParam().path, GetParam().workingDir), GetParam().file);
}

// Backslashes become slashes, and the working folder is put in front unless the path starts with a
// slash or a drive letter. "d:a.jpg" thus stays as it is, while "1:a.jpg" is an ordinary relative
// name. Exactly one slash joins the two parts, ".." is kept unresolved, and bytes beyond ASCII
// pass through unchanged in either encoding.
INSTANTIATE_TEST_SUITE_P(
    Paths, LocalFilePathTest,
    testing::Values(
        LocalCase{"Absolute", "/srv/kamery/a.jpg", "/home/u", "/srv/kamery/a.jpg"},
        LocalCase{"Relative", "kamery/a.jpg", "/home/u", "/home/u/kamery/a.jpg"},
        LocalCase{"RelativeWithBackslashes", "kamery\\a.jpg", "/home/u", "/home/u/kamery/a.jpg"},
        LocalCase{"ParentFolder", "..\\a.jpg", "/home/u", "/home/u/../a.jpg"},
        LocalCase{"RootAsWorkingDir", "a.jpg", "/", "/a.jpg"},
        LocalCase{"WorkingDirWithSlash", "a.jpg", "/home/u/", "/home/u/a.jpg"},
        LocalCase{"Drive", "C:\\kamery\\a.jpg", "/home/u", "C:/kamery/a.jpg"},
        LocalCase{"DriveWithoutSlash", "d:a.jpg", "/home/u", "d:a.jpg"},
        LocalCase{"Share", "\\\\server\\share\\a.jpg", "/home/u", "//server/share/a.jpg"},
        LocalCase{"RootBackslash", "\\a.jpg", "/home/u", "/a.jpg"},
        LocalCase{"DigitBeforeColon", "1:a.jpg", "/home/u", "/home/u/1:a.jpg"},
        LocalCase{"Utf8Name", "n\xC3\xA1m\xC4\x9Bst\xC3\xAD.jpg", "/home/u",
                  "/home/u/n\xC3\xA1m\xC4\x9Bst\xC3\xAD.jpg"},
        LocalCase{"Cp1250Name", "\xA7t.jpg", "/home/u", "/home/u/\xA7t.jpg"}),
    [](const testing::TestParamInfo<LocalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lomtrak
