#include "board/tq_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
int open_into(TqOutput& out, const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENXIO: a FIFO without a reader, or a socket.
        struct stat st;
        if (errno == ENXIO) errno = ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode) ? TQ_ENOREADER : TQ_ENOTREG;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    out.fd = fd;
    return 0;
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

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a temporary's name adds to the stem at most: ".PID-K.tmp" with the longest PID
// there is (10 digits) and K below kMaxTemporaries.
constexpr size_t kTemporarySuffixMax = 1 + 10 + 1 + 2 + 4;
// What marks a stem cut short: "~" and 8 hex digits of a hash of the whole name.
constexpr size_t kCutMark = 9;

// The part of a temporary's name taken from the file's name `name` in `folder`: the
// name itself, or, when the temporary would pass the longest name the folder takes, its
// start (cut where a character begins) marked with a hash of the whole name, so the
// temporaries of two long names that begin alike stay apart.
std::string temporary_stem(const std::string& folder, const std::string& name)
{
    const long folder_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t name_max = folder_max > 0 ? size_t(folder_max) : size_t(NAME_MAX);
    if (name.size() + kTemporarySuffixMax <= name_max) return name;
    size_t cut = name_max > kTemporarySuffixMax + kCutMark + 1 ? name_max - kTemporarySuffixMax - kCutMark : 1;
    while (cut > 1 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    char mark[kCutMark + 1];
    std::snprintf(mark, sizeof mark, "~%08x", unsigned(hash));
    return name.substr(0, cut) + mark;
}

// The decimal number at `p` as the temporaries' names write one: digits without a
// leading zero (0 itself excepted), below `limit`. False otherwise; `p` moves past it.
bool read_count(const char*& p, long long limit, long long* value)
{
    if (!std::isdigit(uint8_t(*p)) || (p[0] == '0' && std::isdigit(uint8_t(p[1])))) return false;
    long long v = 0;
    for (; std::isdigit(uint8_t(*p)); ++p) {
        v = v * 10 + (*p - '0');
        if (v >= limit) return false;
    }
    *value = v;
    return true;
}

// The process that made the temporary `entry` of `stem`, when `entry` is named exactly
// as this program names one (STEM.PID-K.tmp); 0 otherwise.
pid_t temporary_maker(const char* entry, const std::string& stem)
{
    if (std::strncmp(entry, stem.c_str(), stem.size()) != 0 || entry[stem.size()] != '.') return 0;
    const char* p = entry + stem.size() + 1;
    long long pid = 0, k = 0;
    if (!read_count(p, INT32_MAX, &pid) || pid == 0 || *p++ != '-') return 0;
    if (!read_count(p, kMaxTemporaries, &k) || std::strcmp(p, ".tmp") != 0) return 0;
    return pid_t(pid);
}

// Removes the temporaries of `stem` in `folder` that a process which is gone left (one
// killed during a save). Only regular files named exactly as this program names its
// temporaries, and only when their process no longer exists: a live one may still be
// writing its own, and a PID another process has taken since keeps its file.
void remove_stale_temporaries(const std::string& folder, const std::string& stem)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const pid_t maker = temporary_maker(e->d_name, stem);
        if (maker == 0 || maker == self || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// A folder whose own mode keeps its owner from writing it is kept as a read-only file
// is: root could write there all the same. TQ_EFOLDERREADONLY when it is one.
bool folder_writable(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = TQ_EFOLDERREADONLY;
        return false;
    }
    return true;
}

// A new file of its own beside `target`, named after it and this process.
int create_temporary(const std::string& target, std::string* name)
{
    const std::string folder = folder_of(target);
    const std::string stem = temporary_stem(folder, name_of(target));
    const std::string prefix = target.rfind('/') == std::string::npos ? stem : folder + "/" + stem;
    remove_stale_temporaries(folder, stem);
    for (int k = 0; k < kMaxTemporaries; ++k) {
        *name = prefix + "." + std::to_string(::getpid()) + "-" + std::to_string(k) + ".tmp";
        // Created here and now, never an existing file or a link someone left in its place.
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        // The folder, not the file: say so, or "Permission denied" leaves the user guessing.
        if (errno == EACCES) errno = TQ_EFOLDERDENIED;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Whether this user may write the existing file at `path`, whose status is `st`. The
// rename that replaces a file asks only for the folder's permission, so a file the user
// made read-only would be replaced all the same. Its mode says so for every user: root
// may open any file for writing, so that alone would not keep it. Opening it for
// writing (nothing is written or cut) then asks the system the question the user's own
// tools would. False, with errno set, when it may not be written.
bool may_write(const std::string& path, const struct stat& st)
{
    if (!(st.st_mode & S_IWUSR)) {
        errno = TQ_EREADONLY;
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Gives the file open at `fd` the owner and group in `st` where they differ from its
// own. False, with errno set, when this process may not.
bool take_owner(int fd, const struct stat& st)
{
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid == st.st_uid && now.st_gid == st.st_gid) return true;
    return ::fchown(fd, st.st_uid, st.st_gid) == 0;
}

bool flush_to_disk(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: a file that cannot be synced
}

}  // namespace

const char* tq_file_strerror(int err)
{
    if (err == TQ_ENOTREG) return "not a regular file";
    if (err == TQ_EUNREAD) return "it could not be read at start, so it is kept as it was";
    if (err == TQ_EREADONLY) return "it is read-only, so it is kept as it was";
    if (err == TQ_ENOREADER) return "it is a FIFO that nothing reads";
    if (err == TQ_EOWNER) return "its owner and group could not be kept, so it is kept as it was";
    if (err == TQ_EFOLDERREADONLY) return "its folder is read-only, so nothing is written there";
    if (err == TQ_EFOLDERDENIED) return "this user may not make files in its folder";
    return std::strerror(err);
}

std::string tq_file_place(const char* path)
{
    const std::string target = link_target(path);
    if (target.empty()) return {};
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = folder_of(target);
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real)) return std::string(real) + (real[1] ? "/" : "") + name;
    // A folder that is not there yet: its name as written, made absolute.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    return ec ? target : absolute.lexically_normal().string();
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

int tq_output_open(TqOutput& out, const char* path)
{
    out = TqOutput{};
    struct stat st;
    const bool exists = ::stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return open_into(out, path);
    std::string target = link_target(path);
    if (target.empty()) return -1;
    if (exists && !may_write(target, st)) return -1;
    if (!folder_writable(folder_of(target))) return -1;
    std::string tmp;
    const int fd = create_temporary(target, &tmp);
    if (fd < 0) return -1;
    out.fd = fd;
    out.temporary = std::move(tmp);
    out.target = std::move(target);
    if (!exists) return 0;
    // The new file stays the user's, with what they gave the old one: whose it is, then
    // who may read and write it (a change of owner clears the set-id bits).
    if (!take_owner(fd, st)) {
        errno = TQ_EOWNER;
        tq_output_abort(out);
        return -1;
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
        tq_output_abort(out);
        return -1;
    }
    return 0;
}

int tq_output_write(TqOutput& out, const void* data, size_t size)
{
    return write_all(out.fd, data, size) ? 0 : -1;
}

int tq_output_commit(TqOutput& out)
{
    if (out.temporary.empty()) {
        const int fd = out.fd;
        out = TqOutput{};
        return ::close(fd) == 0 ? 0 : -1;
    }
    if (!flush_to_disk(out.fd)) {
        tq_output_abort(out);
        return -1;
    }
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 || ::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
        tq_output_abort(out);
        return -1;
    }
    const std::string folder = folder_of(out.target);
    out = TqOutput{};
    return sync_folder(folder);
}

void tq_output_abort(TqOutput& out)
{
    const int err = errno;
    if (out.fd >= 0) ::close(out.fd);
    if (!out.temporary.empty()) ::unlink(out.temporary.c_str());
    out = TqOutput{};
    errno = err;
}

int tq_replace_file(const char* path, const void* data, size_t size)
{
    TqOutput out;
    if (tq_output_open(out, path) != 0) return -1;
    if (tq_output_write(out, data, size) != 0) {
        tq_output_abort(out);
        return -1;
    }
    return tq_output_commit(out);
}

int tq_copy_to_new_file(const char* from, const char* to)
{
    if (!folder_writable(folder_of(to))) return -1;
    std::FILE* in = tq_open_regular(from, "rb");
    if (!in) return -1;
    struct stat st;
    const int fd = ::fstat(::fileno(in), &st) == 0
                       ? ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                       : -1;
    if (fd < 0) {
        const int err = errno;
        std::fclose(in);
        errno = err;
        return -1;
    }
    // The copy is the user's file under another name, readable by whom it was. Whose
    // it is follows where this process may say so (root may); otherwise it is this
    // user's, who made it.
    take_owner(fd, st);
    bool ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    char buf[65536];
    for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0;) ok = write_all(fd, buf, n);
    if (ok && std::ferror(in)) ok = false;
    ok = ok && flush_to_disk(fd);
    if (!ok) {
        close_keeping_errno(fd);
    } else {
        ok = ::close(fd) == 0;
    }
    const int err = errno;
    std::fclose(in);
    if (!ok) {
        ::unlink(to);
        errno = err;
        return -1;
    }
    return sync_folder(folder_of(to));
}
