#include "core/atomic_file.h"

// The standard library cannot flush a file to the disk or create one exclusively with a
// chosen mode, so this file speaks POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>

#include "core/file_descriptor.h"
#include "core/file_error.h"

namespace lomtrak {

namespace {

std::atomic<bool> durableWrites{true};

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

// Small pieces are gathered so that the disk sees few large writes; a piece of kDirect bytes or
// more is written as it comes, so that no byte is copied twice. The buffer grows as the pieces
// come: a small file never asks for the whole of it.
class BufferedWriter {
public:
    explicit BufferedWriter(int fd) : fd_(fd) {}
    void Write(std::string_view piece) {
        if (!ok_) return;
        if (piece.size() >= kDirect) {
            Flush();
            ok_ = ok_ && WriteAll(fd_, piece);
            return;
        }
        if (buffer_.size() + piece.size() > kBufferSize) Flush();
        buffer_.append(piece);
    }
    // Writes what is left; whether every write succeeded.
    bool Finish() {
        Flush();
        return ok_;
    }

private:
    void Flush() {
        ok_ = ok_ && WriteAll(fd_, buffer_);
        buffer_.clear();
    }

    static constexpr std::size_t kBufferSize = 1 << 20;
    static constexpr std::size_t kDirect = 1 << 16;
    int fd_;
    bool ok_ = true;
    std::string buffer_;
};

// The new content of a file on its way: a temporary file beside the file it replaces, with that
// file's permissions and owner, renamed over it by Commit. Every failure throws
// FileError(failureMessage) and leaves the original as it was.
class Replacement {
public:
    Replacement(const std::string& path, const std::string& failureMessage)
        : failure_(failureMessage), target_(path) {
        if (!ResolveLinks(target_)) throw FileError(failure_);
        struct stat st;
        const bool exists = ::stat(target_.c_str(), &st) == 0;
        if (!exists && errno != ENOENT) throw FileError(failure_);
        if (exists) {
            const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                                  ::access(target_.c_str(), W_OK) != 0;
            if (!S_ISREG(st.st_mode) || readOnly) throw FileError(failure_);
        }
        temp_ = std::make_unique<Descriptor>(CreateTemporary(target_, tempPath_));
        if (temp_->get() < 0) throw FileError(failure_);
        if (exists) {
            ok_ = ::fchmod(temp_->get(), st.st_mode & 07777) == 0;
            // Only a privileged process can give the file back to its owner; others own it
            // anyway.
            if (ok_ && ::fchown(temp_->get(), st.st_uid, st.st_gid) != 0) {
            }
        }
    }
    // Without a Commit, or when it fails, the temporary file goes.
    ~Replacement() {
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    int File() const { return temp_->get(); }

    // Flushes the new content to the disk, renames it over the target and makes the rename
    // durable too; `written` says whether every write succeeded.
    void Commit(bool written) {
        bool ok = ok_ && written && (!durableWrites || ::fsync(temp_->get()) == 0);
        ok = temp_->Close() && ok;
        ok = ok && ::rename(tempPath_.c_str(), target_.c_str()) == 0;
        if (!ok) throw FileError(failure_);
        tempPath_.clear();
        // The new content is in place whatever this gives.
        if (durableWrites) SyncFolderOf(target_);
    }

private:
    static void SyncFolderOf(const std::string& path) {
        const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        ::fsync(dir);
        ::close(dir);
    }

    const std::string& failure_;
    std::string target_;
    std::string tempPath_;
    std::unique_ptr<Descriptor> temp_;
    bool ok_ = true;
};

}  // namespace

void SetDurableWrites(bool durable) { durableWrites = durable; }

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& failureMessage) {
    WriteFileAtomically(
        path, [bytes](const ByteSink& sink) { sink(bytes); }, failureMessage);
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce,
                         const std::string& failureMessage) {
    Replacement replacement(path, failureMessage);
    BufferedWriter writer(replacement.File());
    produce([&writer](std::string_view piece) { writer.Write(piece); });
    replacement.Commit(writer.Finish());
}

}  // namespace lomtrak
