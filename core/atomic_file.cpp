#include "core/atomic_file.h"

// The standard library cannot flush a file to the disk or create one exclusively with a
// chosen mode, so this file speaks POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "core/file_error.h"

namespace lomtrak {

namespace {

std::atomic<bool> durableWrites{true};

// Closes a descriptor on every way out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the name that is finally a file (or nothing yet), so
// that the rename replaces the link's target and not the link. Only the last component is
// followed; folders reached through links are fine for a rename as they are.
bool ResolveLinks(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof target)) return false;
        const std::string link(target, static_cast<std::size_t>(n));
        path = (link.front() == '/') ? link : DirectoryOf(path) + "/" + link;
    }
    return false;  // a loop of links
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new temporary file next to `target`; its name cannot clash with another save's.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        DirectoryOf(target) + "/." + NameOf(target) + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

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

void SetDurableWrites(bool durable) { durableWrites = durable; }

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& failureMessage) {
    WriteFileAtomically(
        path, [bytes](const ByteSink& sink) { sink(bytes); }, failureMessage);
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce,
                         const std::string& failureMessage) {
    std::string target = path;
    if (!ResolveLinks(target)) throw FileError(failureMessage);

    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) throw FileError(failureMessage);
    if (exists) {
        const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                              ::access(target.c_str(), W_OK) != 0;
        if (!S_ISREG(st.st_mode) || readOnly) throw FileError(failureMessage);
    }

    std::string tempPath;
    Descriptor temp(CreateTemporary(target, tempPath));
    if (temp.get() < 0) throw FileError(failureMessage);

    bool ok = true;
    if (exists) {
        ok = ::fchmod(temp.get(), st.st_mode & 07777) == 0;
        // Only a privileged process can give the file back to its owner; others own it anyway.
        if (ok && ::fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        }
    }

    // Small pieces are gathered so that the disk sees few large writes. The buffer grows as
    // they come: a small file never asks for the whole megabyte.
    constexpr std::size_t kBufferSize = 1 << 20;
    std::string buffer;
    const auto flush = [&] {
        ok = ok && WriteAll(temp.get(), buffer);
        buffer.clear();
    };
    const ByteSink sink = [&](std::string_view piece) {
        if (!ok) return;
        if (buffer.size() + piece.size() > kBufferSize) flush();
        if (piece.size() >= kBufferSize) {
            ok = ok && WriteAll(temp.get(), piece);
        } else {
            buffer.append(piece);
        }
    };
    try {
        produce(sink);
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
    flush();

    ok = ok && (!durableWrites || ::fsync(temp.get()) == 0);
    ok = temp.Close() && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        throw FileError(failureMessage);
    }

    // Make the rename itself durable; the new content is in place whatever this returns.
    if (!durableWrites) return;
    const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace lomtrak
