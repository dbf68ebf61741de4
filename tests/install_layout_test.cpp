#include "core/install_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/file_error.h"
#include "core/file_stamp.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;

// Makes the folders above the file first and replaces what the file held. Binary mode keeps "\r\n"
// as it is, and the unnamed stream closes at the end of the statement, so the bytes can be read
// back at once.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does. Tests that must
// tell the two apart ask the file system instead.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A temporary folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // For a parameterized test the name has the form "Test/Case", and its slash makes root_
        // lie one folder deeper. That is why the whole chain of folders is created below.
        root_ =
            fs::temp_directory_path() /
            ("lomtrak-layout-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed is not bound to differ between runs, so a run that broke off may have left this
        // very folder behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives the owner full rights again, because the contents of a locked folder could not be
        // deleted. Errors are ignored here and below so that cleaning up does not fail a test.
        fs::permissions(root_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
};

TEST(InstalledDataFolderTest, LiesBesideTheProgramsFolder) {
    EXPECT_EQ(InstalledDataFolder("/usr/bin"), "/usr/share/lomtrak/Data");
    // A trailing slash must not count as a folder level: the plain parent of ".local/bin/" is
    // ".local/bin", which would put share inside bin. The "./" in the next case must not count
    // either.
    EXPECT_EQ(InstalledDataFolder("/home/eva/.local/bin/"), "/home/eva/.local/share/lomtrak/Data");
    EXPECT_EQ(InstalledDataFolder("/opt/x/./bin"), "/opt/x/share/lomtrak/Data");
}

TEST(ModuleFileTest, LiesInTheLibraryFolderBesideTheProgramsFolder) {
    EXPECT_EQ(ModuleFile("/usr/bin", "lomtrak_browser"), "/usr/lib/lomtrak/lomtrak_browser.so");
    EXPECT_EQ(ModuleFile("/home/eva/.local/bin/", "lomtrak_cameras"),
              "/home/eva/.local/lib/lomtrak/lomtrak_cameras.so");
    EXPECT_EQ(ModuleFile("/opt/x/./bin", "lomtrak_browser"),
              "/opt/x/lib/lomtrak/lomtrak_browser.so");
}

TEST(HelperProgramFileTest, LiesBesideTheModules) {
    EXPECT_EQ(HelperProgramFile("/usr/bin", "lomtrak_decoder"), "/usr/lib/lomtrak/lomtrak_decoder");
    EXPECT_EQ(HelperProgramFile("/opt/x/./bin/", "lomtrak_decoder"),
              "/opt/x/lib/lomtrak/lomtrak_decoder");
}

struct HelpCase {
    const char* name;
    bool inWorkingDir;
    bool installed;
    // Any text other than "work" is taken as the prefix by the test.
    const char* expectedUnder;  // "work" or "prefix"
};

// The fixture already brings in gtest's Test class, so only the parameter interface is added.
// TestWithParam would bring in Test a second time.
class HelpPageFileTest : public TempFolderTest, public ::testing::WithParamInterface<HelpCase> {};

// A relocated installation: the prefix is a temporary folder, not /usr.
TEST_P(HelpPageFileTest, PrefersTheWorkingDirectoryThenTheInstalledPage) {
    const HelpCase& c = GetParam();
    const fs::path work = root_ / "work";
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(work);
    fs::create_directories(prefix / "bin");
    if (c.inWorkingDir) Write(work / "Data" / "lomtrak.html", "local");
    if (c.installed) Write(prefix / "share/lomtrak/Data/lomtrak.html", "installed");
    // The other page is present everywhere: each page is looked for on its own.
    Write(work / "Data" / "lomtrako.html", "x");

    // The prefix is passed as its bin folder, from which the installed page has to be derived.
    const std::string found =
        HelpPageFile(work.string(), (prefix / "bin").string(), "lomtrak.html");
    const fs::path expected = std::string(c.expectedUnder) == "work"
                                  ? work / "Data" / "lomtrak.html"
                                  : prefix / "share/lomtrak/Data/lomtrak.html";
    // Both paths are normalised as text, so a spelling such as "bin/../share" is accepted. This
    // also works when no page exists at all.
    EXPECT_EQ(fs::path(found).lexically_normal(), expected.lexically_normal());
}

// With a page in both places the working directory wins. With none, its path is returned all the
// same, so a returned path does not prove that the file is there.
INSTANTIATE_TEST_SUITE_P(Starts, HelpPageFileTest,
                         ::testing::Values(HelpCase{"SourceTreeRun", true, true, "work"},
                                           HelpCase{"OnlyBelowWorkingDir", true, false, "work"},
                                           HelpCase{"InstalledStart", false, true, "prefix"},
                                           HelpCase{"NowhereKeepsTheWorkingDirPath", false, false,
                                                    "work"}),
                         [](const auto& info) { return info.param.name; });

class SeedUserDataFolderTest : public TempFolderTest {};

TEST_F(SeedUserDataFolderTest, CopiesTheSampleOnceAndNeverOverwrites) {
    const fs::path sample = root_ / "share/vkl.ini";
    Write(sample, "[Main]\r\n1N=Vzor\r\n");
    const fs::path user = root_ / "home/.local/share/Lomtrak";

    EXPECT_TRUE(SeedUserDataFolder(user.string(), sample.string()));
    EXPECT_EQ(Read(user / "Data/vkl.ini"), "[Main]\r\n1N=Vzor\r\n");

    // Both sides now change: the user edits the list and a new sample arrives. The second call
    // must copy nothing, say so with false and leave the user's text.
    Write(user / "Data/vkl.ini", "[Main]\r\n1N=Moje\r\n");
    Write(sample, "[Main]\r\n1N=Nový vzor\r\n");
    EXPECT_FALSE(SeedUserDataFolder(user.string(), sample.string()));
    EXPECT_EQ(Read(user / "Data/vkl.ini"), "[Main]\r\n1N=Moje\r\n");
}

TEST_F(SeedUserDataFolderTest, WithoutASampleMakesOnlyTheFolder) {
    const fs::path user = root_ / "user";
    // False means that no list was copied, not that the call failed: the Data folder is made all
    // the same.
    EXPECT_FALSE(SeedUserDataFolder(user.string(), (root_ / "missing.ini").string()));
    EXPECT_TRUE(fs::is_directory(user / "Data"));
    EXPECT_FALSE(fs::exists(user / "Data/vkl.ini"));
}

TEST_F(SeedUserDataFolderTest, AnythingNamedLikeTheListCountsAsTheUsers) {
    const fs::path sample = root_ / "vkl.ini";
    Write(sample, "sample");
    const fs::path user = root_ / "user";
    fs::create_directories(user / "Data");
    // The link points to a file that does not exist. A check that follows links would find nothing
    // here, and the copy would then go through the link and create gone.ini outside the user's
    // folder.
    fs::create_symlink(root_ / "gone.ini", user / "Data/vkl.ini");
    EXPECT_FALSE(SeedUserDataFolder(user.string(), sample.string()));
    EXPECT_FALSE(fs::exists(root_ / "gone.ini"));
}

TEST_F(SeedUserDataFolderTest, AFolderThatCannotBeMadeIsReported) {
    Write(root_ / "user", "a file where the folder should be");
    try {
        SeedUserDataFolder((root_ / "user").string(), (root_ / "none").string());
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The message names the Data folder that could not be made, not the file standing in its
        // way. The sample is missing too, but that alone would be no error.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + (root_ / "user/Data").string());
    }
}

class FileStampTest : public TempFolderTest {};

// A file is hashed several bytes at a time: a change of any one byte, and two equal-sized
// pieces trading places, must show wherever they lie.
TEST(FileStampBytesTest, AnyChangedByteOrMovedPieceShows) {
    FileContent content;
    content.status = FileContent::Status::kRead;
    // 131 bytes are 16 groups of eight and three left over, so the loop below also changes bytes
    // in an incomplete last group.
    for (int i = 0; i < 131; ++i) content.bytes.push_back(static_cast<char>('a' + i % 26));
    const FileStamp original = StampOf(content);
    for (std::size_t at = 0; at < content.bytes.size(); ++at) {
        SCOPED_TRACE(at);
        FileContent changed = content;
        changed.bytes[at] ^= 0x01;
        EXPECT_NE(StampOf(changed), original);
    }
    FileContent swapped = content;
    // The start becomes "ijklmnopabcdefgh", then "ijkxmnopabcdefgh" with the 'x'. Trading the
    // halves back gives "abcdefghijkxmnop". A stamp that merely added up its words would be the
    // same for both.
    std::swap_ranges(swapped.bytes.begin(), swapped.bytes.begin() + 8, swapped.bytes.begin() + 8);
    swapped.bytes[3] = 'x';  // so that the two words differ
    FileContent swappedBack = swapped;
    std::swap_ranges(swappedBack.bytes.begin(), swappedBack.bytes.begin() + 8,
                     swappedBack.bytes.begin() + 8);
    EXPECT_NE(StampOf(swapped), StampOf(swappedBack));
    EXPECT_EQ(StampOf(content), original) << "the same bytes give the same stamp";
}

TEST_F(FileStampTest, EqualExactlyWhenTheBytesAreTheSame) {
    const fs::path file = root_ / "vkl.ini";
    const FileStamp missing = StampOf(file.string());
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(StampOf(file.string()), missing);

    Write(file, "[Main]\r\n1N=a\r\n");
    const FileStamp first = StampOf(file.string());
    EXPECT_TRUE(first.exists && first.readable);

    Write(file, "[Main]\r\n1N=a\r\n");  // rewritten with the same bytes
    // Equal although the file was written again: the stamp follows the bytes, not the time of
    // writing. The rename below checks the same for a file put in its place.
    EXPECT_EQ(StampOf(file.string()), first);

    Write(file, "[Main]\r\n1N=b\r\n");  // same size, other bytes
    EXPECT_NE(StampOf(file.string()), first);

    Write(root_ / "new.ini", "[Main]\r\n1N=a\r\n");  // replaced by a rename
    fs::rename(root_ / "new.ini", file);
    EXPECT_EQ(StampOf(file.string()), first);

    fs::remove(file);
    EXPECT_EQ(StampOf(file.string()), missing);
    Write(file, "");  // an empty file is not a missing one
    EXPECT_NE(StampOf(file.string()), missing);
    // The empty file has to go first, since a folder cannot be created under a name that a file
    // holds.
    fs::remove(file);
    fs::create_directories(file);
    const FileStamp folder = StampOf(file.string());
    // The two flags are separate: something stands under the name, but it has no bytes that can be
    // read as a file.
    EXPECT_TRUE(folder.exists);
    EXPECT_FALSE(folder.readable);
}

}  // namespace
}  // namespace lomtrak
