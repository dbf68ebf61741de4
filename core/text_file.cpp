#include "core/text_file.h"

#include "core/atomic_file.h"
#include "core/file_error.h"

namespace lomtrak {

std::string ToCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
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

std::string ReadTextFile(const std::string& path) {
    const FileContent content = ReadWholeFile(path);
    if (content.status != FileContent::Status::kRead) throw FileError("Cannot open file " + path);
    return ToCrLf(content.bytes);
}

void WriteTextFile(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, bytes, "Cannot create file " + path);
}

}  // namespace lomtrak
