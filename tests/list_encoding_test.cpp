// The list's encoding after a save into a file and after a recovery: the cells always read as
// the list's file will read them.
#include "core/list_encoding.h"

#include <gtest/gtest.h>

namespace lomtrak {
namespace {

const FileEncoding kCp1250{};
// E1 opens a three-byte UTF-8 sequence that nothing completes, so the file reads as CP1250
// although it carries the mark.
const FileEncoding kCp1250WithMark = DetectEncoding("\xEF\xBB\xBF\xE1");  // not UTF-8 behind it
const FileEncoding kUtf8 = DetectEncoding("\xEF\xBB\xBF");
const FileEncoding kUtf16 = DetectEncoding("\xFF\xFE");

TEST(ListEncoding, Utf8FileEncodingIsWhatAUtf8FileReadsAs) {
    EXPECT_EQ(Utf8FileEncoding().kind, FileEncoding::kUtf8);
    EXPECT_EQ(Utf8FileEncoding(), DetectEncoding("\xEF\xBB\xBF[Main]\r\n"));
    // Closes the circle: the bytes that start a new UTF-8 file must be detected as the encoding
    // they were written for.
    EXPECT_EQ(DetectEncoding(NewFileStart(Utf8FileEncoding())), Utf8FileEncoding());
}

// The cells need converting only when the list and the file differ in their kind of text. A
// UTF-16LE list holds its cells as UTF-8, so going between UTF-8 and UTF-16LE changes the encoding
// but not the cells.
TEST(ListEncoding, AfterASaveTheListTakesTheFilesEncoding) {
    struct Case {
        const char* what;
        FileEncoding list, file;
        bool convertCells;
    };
    const Case cases[] = {
        {"CP1250 into CP1250", kCp1250, kCp1250, false},
        {"CP1250 into a CP1250 file with a mark", kCp1250, kCp1250WithMark, false},
        {"UTF-8 into UTF-16LE: the same text", kUtf8, kUtf16, false},
        {"UTF-16LE into UTF-8", kUtf16, kUtf8, false},
        {"CP1250 into UTF-8", kCp1250, kUtf8, true},
        {"CP1250 into UTF-16LE", kCp1250, kUtf16, true},
        {"UTF-8 into CP1250", kUtf8, kCp1250, true},
        {"UTF-16LE into a CP1250 file with a mark", kUtf16, kCp1250WithMark, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EncodingAfterSave after = ListEncodingAfterSave(c.list, c.file);
        EXPECT_EQ(after.encoding, c.file);
        EXPECT_EQ(after.convertCells, c.convertCells);
    }
}

// The list keeps its encoding, mark included, when its cells are already of the recorded kind.
// Otherwise it becomes plain UTF-8 or plain CP1250, so a UTF-16LE list that receives CP1250 cells
// does not stay UTF-16LE.
TEST(ListEncoding, AfterARecoveryTheListReadsTheRecordedCells) {
    struct Case {
        const char* what;
        FileEncoding list;
        bool recordedUtf8;
        FileEncoding after;
    };
    const Case cases[] = {
        {"CP1250 cells into a CP1250 list", kCp1250, false, kCp1250},
        {"CP1250 cells keep the list's mark", kCp1250WithMark, false, kCp1250WithMark},
        {"UTF-8 cells into a UTF-8 list", kUtf8, true, kUtf8},
        {"UTF-8 cells keep a UTF-16LE list", kUtf16, true, kUtf16},
        {"UTF-8 cells into a CP1250 list", kCp1250, true, kUtf8},
        {"CP1250 cells into a UTF-8 list", kUtf8, false, kCp1250},
        {"CP1250 cells into a UTF-16LE list", kUtf16, false, kCp1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileEncoding after = ListEncodingAfterRecovery(c.list, c.recordedUtf8);
        EXPECT_EQ(after, c.after);
        // Holds for UTF-16LE as well, whose cells count as UTF-8 text.
        EXPECT_EQ(after.TextIsUtf8(), c.recordedUtf8);
    }
}

}  // namespace
}  // namespace lomtrak
