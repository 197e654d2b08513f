#pragma once
// Files the program keeps between runs (eeprom.nv, settings.ini, native profiles): how
// they are read and replaced so that no save loses or misplaces data and every failure
// has a reason to show.
#include <cstddef>
#include <cstdio>
#include <string>

// errno value of a path that is a folder, FIFO, device or socket where a file of data
// belongs. Outside the system's own range, so it never stands for another error.
inline constexpr int TQ_ENOTREG = 0x10000;

// errno value of a save refused because the file was there at start and could not be
// read: what it holds was never seen, so nothing is written over it.
inline constexpr int TQ_EUNREAD = 0x10001;

// errno value of a save refused because the file's own mode says its owner may not
// write it: the user made it read-only, which holds for every user, root included.
inline constexpr int TQ_EREADONLY = 0x10002;

// errno value of an output that is a FIFO no process reads: writing would fail, or wait.
inline constexpr int TQ_ENOREADER = 0x10003;

// errno value of a save refused because the new file could not be given the old one's
// owner and group: the user whose file it is would lose it to this one.
inline constexpr int TQ_EOWNER = 0x10004;

// errno value of a save refused because the folder the file goes in is read-only by its
// own mode (its owner may not write it): as for a file, that holds for every user.
inline constexpr int TQ_EFOLDERREADONLY = 0x10005;

// errno value of a save this user may not make because they may not make files in the
// folder it goes in.
inline constexpr int TQ_EFOLDERDENIED = 0x10006;

// strerror, knowing the TQ_E values above in words.
const char* tq_file_strerror(int err);

// Where the bytes of a file written at `path` land: the end of its chain of symbolic
// links, its folder written as the folder's real path when the folder is there. Two
// paths that give the same place name one file, whether or not it exists yet. Empty,
// with errno set, when a link cannot be read or loops.
std::string tq_file_place(const char* path);

// Opens `path` for reading (mode "r" or "rb") when it is a regular file, following
// symbolic links. Null, with errno set, otherwise; a FIFO gives TQ_ENOTREG at once
// rather than waiting for a writer.
std::FILE* tq_open_regular(const char* path, const char* mode);

// Writes `size` bytes as the new content of `path`. A regular file (or a new one) is
// replaced as a whole: the bytes go to a temporary file in the same folder, which takes
// the old file's owner, group and permissions and is flushed to disk before it is
// renamed over the old one, so a failure at any point leaves the old file as it was. A
// file whose mode keeps its owner from writing it (TQ_EREADONLY, for root as for
// anyone), or that this user may not write, is not replaced: the rename would need only
// the folder's permission. Nor is one whose owner and group the new file could not
// take (TQ_EOWNER). Nothing is written in a folder whose mode keeps its owner from
// writing it (TQ_EFOLDERREADONLY, for root as for anyone) or in which this user may not
// make files (TQ_EFOLDERDENIED). A symbolic link is followed and its target replaced,
// the link itself staying. Anything else (a device, a FIFO with a reader) is written
// into directly, as it cannot be replaced; a FIFO nobody reads fails at once
// (TQ_ENOREADER). 0, or -1 with errno telling why.
//
// The temporary is named NAME.PID-K.tmp after the file, this process and the attempt;
// a NAME too long for that within the longest name the folder takes is cut short and
// marked with a hash of the whole name. A temporary of that name which a process that
// is gone left behind (killed part way through a save) is removed first.
int tq_replace_file(const char* path, const void* data, size_t size);

// The same for a file written piece by piece (a sound capture as it is made): open,
// any number of writes, then commit, which puts the complete file in place, or abort,
// which leaves the old one as it was. Each call returns 0, or -1 with errno telling
// why; after a failed open, write or commit only abort is left to call.
struct TqOutput {
    int fd = -1;
    std::string temporary;  // empty: the bytes go straight into a device or FIFO
    std::string target;     // the file the temporary takes the place of
};
int tq_output_open(TqOutput& out, const char* path);
int tq_output_write(TqOutput& out, const void* data, size_t size);
int tq_output_commit(TqOutput& out);
void tq_output_abort(TqOutput& out);

// Copies the regular file `from` (a link followed) to `to`, a file made for it: an
// existing `to` is never written over (EEXIST), nor is it made in a folder whose mode
// keeps its owner from writing it (TQ_EFOLDERREADONLY). The copy has the permissions of
// `from` and, where this process may give them, its owner and group. Nothing is left
// at `to` on failure. 0, or -1 with errno telling why.
int tq_copy_to_new_file(const char* from, const char* to);
