#include "core/whole_file.h"

// Reading without a copy or a stream needs the file's size and POSIX reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_descriptor.h"

namespace lomtrak {

FileContent ReadWholeFile(const std::string& path) {
    FileContent content;
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        content.status = (errno == ENOENT || errno == ENOTDIR) ? FileContent::Status::kMissing
                                                               : FileContent::Status::kUnreadable;
        return content;
    }
    Descriptor file(fd);
    content.status = FileContent::Status::kUnreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return content;

    // One byte more than the size lets the read see the end of the file without growing the
    // buffer, which would briefly need twice the memory.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(have * 2);  // the file grew meanwhile
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return content;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    content.status = FileContent::Status::kRead;
    content.bytes = std::move(bytes);
    return content;
}

}  // namespace lomtrak
