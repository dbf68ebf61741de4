/*
 * Exercises reading and writing text files: breaks become CR LF on reading, the encoding is told
 * from the bytes, a write replaces the whole file, and a failure carries the path. Tests in the
 * TextFileTest fixture work in a folder of their own, plant raw bytes with Put and inspect the
 * disk with Get, both in binary mode so that no break is altered on the way. The encoding cases
 * run the full circle: planted bytes go through ReadTextFileContent, and the resulting text,
 * together with the content it came from, goes through FileBytesOf back to bytes.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/file_error.h"

using namespace std::string_literals;

namespace lomtrak {
namespace {

namespace fs = std::filesystem;

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CrLfCase {
    const char* name;
    std::string in;
    std::string out;
};

class ToCrLfTest : public ::testing::TestWithParam<CrLfCase> {};

TEST_P(ToCrLfTest, MakesEveryBreakCrLf) { EXPECT_EQ(ToCrLf(GetParam().in), GetParam().out); }

// A break is CR LF, a lone CR or a lone LF. The input of EmptyLinesStay splits into LF, LF, CR LF,
// CR, CR: five breaks, hence five CR LF pairs. The last case passes explicit lengths because its
// bytes include a zero, which would otherwise end the string; its one LF grows, so 6 bytes become
// 7.
INSTANTIATE_TEST_SUITE_P(
    Breaks, ToCrLfTest,
    ::testing::Values(CrLfCase{"Empty", "", ""}, CrLfCase{"NoBreak", "[Main]", "[Main]"},
                      CrLfCase{"CrLfKept", "a\r\nb\r\n", "a\r\nb\r\n"},
                      CrLfCase{"LfOnlyWithFinalBreak", "a\nb\n", "a\r\nb\r\n"},
                      CrLfCase{"LfOnlyWithoutFinalBreak", "a\nb", "a\r\nb"},
                      CrLfCase{"CrOnly", "a\rb\r", "a\r\nb\r\n"},
                      CrLfCase{"LfCrIsTwoBreaks", "a\n\rb", "a\r\n\r\nb"},
                      CrLfCase{"EmptyLinesStay", "\n\n\r\n\r\r", "\r\n\r\n\r\n\r\n\r\n"},
                      CrLfCase{"Mixed", "1N=a\r\n2N=b\n3N=c\r4N=d", "1N=a\r\n2N=b\r\n3N=c\r\n4N=d"},
                      CrLfCase{"OtherBytesUntouched", std::string("\x8A\xE1\0\x1A\xFF\n", 6),
                               std::string("\x8A\xE1\0\x1A\xFF\r\n", 7)}),
    [](const auto& info) { return info.param.name; });

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of a parameterized test contains a slash, as in
        // ReadsAndWritesBackInTheFilesEncoding/Cp1250, so the folder can be nested and
        // create_directories has to make its parent too.
        dir_ = fs::temp_directory_path() /
               ("lomtrak_text_file_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left; a missing folder is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    static void Put(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // when Put returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path) {
        // A file that cannot be opened reads as an empty string here, without an error.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The folder holds exactly the given file names: no temporary file was left behind.
    void ExpectOnlyFiles(std::initializer_list<std::string> names) const {
        // A directory is listed in no fixed order, hence the set. Only the top level is listed,
        // not the contents of subfolders.
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_)) found.insert(e.path().filename());
        EXPECT_EQ(found, std::set<std::string>(names));
    }

    fs::path dir_;
};

TEST_F(TextFileTest, ReadGivesCrLfAndKeepsTheFinalBreakAsItWas) {
    Put(PathOf("with.ini"), "[Main]\n1N=a\n");
    Put(PathOf("without.ini"), "[Main]\n1N=a");
    EXPECT_EQ(ReadTextFileContent(PathOf("with.ini")).text, "[Main]\r\n1N=a\r\n");
    EXPECT_EQ(ReadTextFileContent(PathOf("without.ini")).text, "[Main]\r\n1N=a");
}

TEST_F(TextFileTest, RoundTripOfAnLfOnlyFileChangesOnlyItsBreaks) {
    const std::string path = PathOf("lf.ini");
    // The literal is split after \xC8 because a hex escape takes every hex digit that follows, and
    // the e of "esk" is one.
    const std::string bytes =
        "[Main]\n1N=\xC8"
        "esk\xE1 \xA0 Kamera\n1C=x\n";
    Put(path, bytes);
    WriteTextFile(path, ReadTextFileContent(path).text);
    EXPECT_EQ(Get(path), ToCrLf(bytes));
    // Reading the saved file again changes nothing, since its breaks are CR LF already.
    EXPECT_EQ(ReadTextFileContent(path).text, Get(path));
}

TEST_F(TextFileTest, ReadFailuresNameTheFile) {
    // On Linux a folder can be opened for reading and fails only at the first read, so it is a
    // different case from a missing file.
    fs::create_directory(PathOf("folder"));
    for (const std::string& path : {PathOf("missing.ini"), PathOf("folder")}) {
        SCOPED_TRACE(path);
        try {
            ReadTextFileContent(path);
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

TEST_F(TextFileTest, WriteReplacesTheWholeFileAndAddsNoBreak) {
    const std::string path = PathOf("vkl.ini");
    // The old content is longer than the new one, so a write that did not truncate would leave a
    // visible tail.
    Put(path, "[Main]\r\n1N=a long old content that must not survive\r\n");
    WriteTextFile(path, "[Main]\r\n1N=b");
    EXPECT_EQ(Get(path), "[Main]\r\n1N=b");
    ExpectOnlyFiles({"vkl.ini"});
}

TEST_F(TextFileTest, WriteCreatesAMissingFile) {
    WriteTextFile(PathOf("new.ini"), "x\r\n");
    EXPECT_EQ(Get(PathOf("new.ini")), "x\r\n");
}

TEST_F(TextFileTest, FailedWriteNamesTheFileAndLeavesEverythingAsItWas) {
    // Two ways to fail: the target itself is a folder, or the folder meant to hold it does not
    // exist. Afterwards the first must still have its file, and the second must not have been
    // created.
    const std::string folderTarget = PathOf("Data");  // a folder where the file should be
    fs::create_directory(folderTarget);
    Put(PathOf("Data/keep.ini"), "keep");
    const std::string noFolder = PathOf("missing/vkl.ini");
    for (const std::string& path : {folderTarget, noFolder}) {
        SCOPED_TRACE(path);
        try {
            WriteTextFile(path, "new text");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
        }
    }
    EXPECT_TRUE(fs::is_directory(folderTarget));
    EXPECT_EQ(Get(PathOf("Data/keep.ini")), "keep");
    EXPECT_FALSE(fs::exists(PathOf("missing")));
    // A temporary file left beside the target would show up here; keep.ini does not, as it lies
    // one level down.
    ExpectOnlyFiles({"Data"});
}

// The text view's reading of each encoding: the text it shows, and the file a save of that very
// text writes, which may differ from the original in its line breaks only.
struct EncodedTextCase {
    const char* name;
    std::string file;
    FileEncoding::Kind kind;
    std::string text;   // as the view gets it
    std::string saved;  // the file after saving `text` unchanged
};

// TextFileTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EncodedTextTest : public TextFileTest,
                        public ::testing::WithParamInterface<EncodedTextCase> {};

TEST_P(EncodedTextTest, ReadsAndWritesBackInTheFilesEncoding) {
    const EncodedTextCase& c = GetParam();
    const std::string path = PathOf("vkl.ini");
    Put(path, c.file);
    const TextFileContent content = ReadTextFileContent(path);
    EXPECT_EQ(content.encoding.kind, c.kind);
    EXPECT_EQ(content.text, c.text);
    // The text is passed apart from the content, as an edited text would be. The content supplies
    // what the text does not show, such as a hidden byte order mark, and the path is there for
    // error messages.
    EXPECT_EQ(FileBytesOf(content.text, content, path), c.saved);
}

// Puts the little-endian byte order mark in front. The conversion result is dereferenced
// unchecked, so the argument must be valid UTF-8.
std::string Utf16(const std::string& utf8) { return "\xFF\xFE" + *Utf8ToUtf16Le(utf8); }

// A UTF-8 mark alone does not decide the encoding: in BomBeforeCp1250Bytes the byte E8 has no
// continuation bytes and so is not UTF-8, which makes the file CP1250, and the mark is still
// written back. In Utf16Le the four-byte character lies above U+FFFF and becomes the surrogate
// pair D83D DCF7.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedTextTest,
    ::testing::Values(
        EncodedTextCase{"Cp1250", "[Main]\n1N=\xE8", FileEncoding::kCp1250, "[Main]\r\n1N=\xE8",
                        "[Main]\r\n1N=\xE8"},
        EncodedTextCase{"Utf8BomHidden", "\xEF\xBB\xBF[Main]\r1N=\xC4\x8D\r\n", FileEncoding::kUtf8,
                        "[Main]\r\n1N=\xC4\x8D\r\n", "\xEF\xBB\xBF[Main]\r\n1N=\xC4\x8D\r\n"},
        EncodedTextCase{"BomBeforeCp1250Bytes", "\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n",
                        FileEncoding::kCp1250, "[Main]\r\n1N=\xE8\r\n",
                        "\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n"},
        // U+0D0A is no line break, though its bytes look like LF CR.
        EncodedTextCase{"Utf16Le", Utf16("[Main]\n1N=\xC4\x8D\xE0\xB4\x8A\xF0\x9F\x93\xB7\r"),
                        FileEncoding::kUtf16Le,
                        "[Main]\r\n1N=\xC4\x8D\xE0\xB4\x8A\xF0\x9F\x93\xB7\r\n",
                        Utf16("[Main]\r\n1N=\xC4\x8D\xE0\xB4\x8A\xF0\x9F\x93\xB7\r\n")},
        EncodedTextCase{"Utf16LeEmpty", "\xFF\xFE", FileEncoding::kUtf16Le, "", "\xFF\xFE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, UnwritableEncodingIsShownAsItsBytesAndRefusedOnSave) {
    const std::string path = PathOf("be.ini");
    // The s suffix keeps the zero bytes, at the first of which a plain literal would end.
    const std::string bytes = "\xFE\xFF\0[\0M\0]\0\r\0\n"s;
    Put(path, bytes);
    const TextFileContent content = ReadTextFileContent(path);
    EXPECT_EQ(content.encoding.kind, FileEncoding::kUnwritable);
    // The zero between CR and LF makes them two separate breaks, so 12 bytes are shown as 14.
    // Saving that text would not restore the file, and the save below is refused.
    EXPECT_EQ(content.text, ToCrLf(bytes));
    try {
        FileBytesOf(content.text, content, path);
        ADD_FAILURE() << "no error";
    } catch (const EncodingError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.encoding(), "UTF-16BE");
    }
    EXPECT_EQ(Get(path), bytes);
}

TEST_F(TextFileTest, Utf16LeTakesOnlyValidUtf8) {
    const std::string path = PathOf("le.ini");
    // The file only supplies the encoding; the text to be saved is a different one, a lone lead
    // byte without its continuation bytes.
    Put(path, Utf16("x"));
    const TextFileContent content = ReadTextFileContent(path);
    EXPECT_THROW(FileBytesOf("\xE8", content, path), FileError);
}

}  // namespace
}  // namespace lomtrak
