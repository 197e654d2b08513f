#include "board/tq_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The kernel's own limit on a chain of symbolic links.
constexpr int kMaxLinks = 40;
// Temporary names tried before giving up; each is taken only when nothing has it.
constexpr int kMaxTemporaries = 100;

// Closes `fd` without losing the errno of the failure that led here.
void close_keeping_errno(int fd)
{
    const int err = errno;
    ::close(fd);
    errno = err;
}

bool write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a chain of symbolic links starting at `path` ends (`path` itself when it is no
// link). The end need not exist: a dangling link names the file to create. Empty, with
// errno set, for a loop or a link that cannot be read.
std::string link_target(const char* path)
{
    std::string p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        if (n < 0) return {};
        if (size_t(n) == sizeof target) {
            errno = ENAMETOOLONG;
            return {};
        }
        p = target[0] == '/' ? std::string(target, size_t(n))
                             : folder_of(p) + "/" + std::string(target, size_t(n));
    }
    errno = ELOOP;
    return {};
}

// A device or a FIFO cannot be replaced by a file without breaking what it is, so the
// bytes go into it. Opened without waiting: a FIFO nobody reads fails at once.
int write_into(const char* path, const void* data, size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) errno = TQ_ENOTREG;  // a FIFO without a reader, or a socket
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ok = flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
                    write_all(fd, data, size);
    if (!ok) {
        close_keeping_errno(fd);
        return -1;
    }
    return ::close(fd) == 0 ? 0 : -1;
}

// Makes a rename in `folder` last. A folder that cannot be opened for this is left
// unsynced rather than failing a save that is already in place.
int sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: no syncing here
    close_keeping_errno(fd);
    return ok ? 0 : -1;
}

// A new file of its own beside `target`, named after it and this process.
int create_temporary(const std::string& target, std::string* name)
{
    for (int k = 0; k < kMaxTemporaries; ++k) {
        *name = target + "." + std::to_string(::getpid()) + "-" + std::to_string(k) + ".tmp";
        // Created here and now, never an existing file or a link someone left in its place.
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int replace_regular(const std::string& target, const struct stat* old, const void* data, size_t size)
{
    std::string tmp;
    const int fd = create_temporary(target, &tmp);
    if (fd < 0) return -1;
    bool ok = (!old || ::fchmod(fd, old->st_mode & 07777) == 0) && write_all(fd, data, size) &&
              (::fsync(fd) == 0 || errno == EINVAL);
    if (!ok)
        close_keeping_errno(fd);
    else
        ok = ::close(fd) == 0;
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) return sync_folder(folder_of(target));
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return -1;
}

}  // namespace

const char* tq_file_strerror(int err)
{
    return err == TQ_ENOTREG ? "not a regular file" : std::strerror(err);
}

std::FILE* tq_open_regular(const char* path, const char* mode)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : TQ_ENOTREG;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) f = ::fdopen(fd, mode);
    if (!f) close_keeping_errno(fd);
    return f;
}

int tq_replace_file(const char* path, const void* data, size_t size)
{
    struct stat st;
    const bool exists = ::stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return write_into(path, data, size);
    const std::string target = link_target(path);
    if (target.empty()) return -1;
    return replace_regular(target, exists ? &st : nullptr, data, size);
}
