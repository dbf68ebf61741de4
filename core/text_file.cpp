/*
 * Turns a file's bytes into the text view's text and back, normalising line breaks only on the way
 * in. Reading splits the byte-order mark from the text and keeps it with the encoding, so that
 * FileBytesOf can later build the same kind of file from edited text. Writing is a separate last
 * step, so text that cannot be converted throws before the old file is touched.
 */
#include "core/text_file.h"

#include <optional>

#include "core/atomic_file.h"
#include "core/file_error.h"
#include "core/whole_file.h"

namespace lomtrak {

std::string ToCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            // Skipping the LF makes the pair one break: CR CR LF gives two breaks, not three.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
std::string ReadOrThrow(const std::string& path) {
    FileContent content = ReadWholeFile(path);
    if (content.status != FileContent::Status::kRead) throw FileError("Cannot open file " + path);
    return std::move(content.bytes);
}
}  // namespace

void WriteTextFile(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, bytes, "Cannot create file " + path);
}

TextFileContent ReadTextFileContent(const std::string& path) {
    const std::string bytes = ReadOrThrow(path);
    TextFileContent content;
    content.encoding = DetectEncoding(bytes);
    if (!content.encoding.Writable()) {
        content.text = ToCrLf(bytes);
        return content;
    }
    content.bom = bytes.substr(0, content.encoding.bomSize);
    std::string converted;
    // The mark's size counts bytes of the file, so it is not cut from UTF-16 text, which TextOf
    // hands over converted to UTF-8. `converted` has to live until ToCrLf has made its copy.
    content.text = ToCrLf(TextOf(bytes, content.encoding, converted)
                              .substr(content.encoding.kind == FileEncoding::kUtf16Le
                                          ? 0
                                          : content.encoding.bomSize));
    return content;
}

std::string FileBytesOf(std::string_view text, const TextFileContent& content,
                        const std::string& path) {
    if (!content.encoding.Writable()) {
        throw EncodingError(path, std::string(content.encoding.name));
    }
    std::string bytes = content.bom;
    if (content.encoding.kind == FileEncoding::kUtf16Le) {
        const std::optional<std::string> wide = Utf8ToUtf16Le(text);
        if (!wide) throw FileError("Cannot create file " + path);
        bytes += *wide;
    } else {
        bytes += text;
    }
    return bytes;
}

}  // namespace lomtrak
