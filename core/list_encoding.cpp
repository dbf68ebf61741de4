/*
 * Picks the encoding a list carries on with after a save or a recovery, by comparing the text
 * encodings of the two sides.
 */
#include "core/list_encoding.h"

namespace lomtrak {

FileEncoding Utf8FileEncoding() { return DetectEncoding("\xEF\xBB\xBF"); }

EncodingAfterSave ListEncodingAfterSave(const FileEncoding& list, const FileEncoding& file) {
    return {file, list.Text() != file.Text()};
}

FileEncoding ListEncodingAfterRecovery(const FileEncoding& list, bool recordedUtf8) {
    if (list.TextIsUtf8() == recordedUtf8) return list;
    return recordedUtf8 ? Utf8FileEncoding() : FileEncoding{};
}

}  // namespace lomtrak
