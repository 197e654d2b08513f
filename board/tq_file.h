#pragma once
// Files the program keeps between runs (eeprom.nv, settings.ini, native profiles): how
// they are read and replaced so that no save loses or misplaces data and every failure
// has a reason to show.
#include <cstddef>
#include <cstdio>

// errno value of a path that is a folder, FIFO, device or socket where a file of data
// belongs. Outside the system's own range, so it never stands for another error.
inline constexpr int TQ_ENOTREG = 0x10000;

// strerror, knowing TQ_ENOTREG as "not a regular file".
const char* tq_file_strerror(int err);

// Opens `path` for reading (mode "r" or "rb") when it is a regular file, following
// symbolic links. Null, with errno set, otherwise; a FIFO gives TQ_ENOTREG at once
// rather than waiting for a writer.
std::FILE* tq_open_regular(const char* path, const char* mode);

// Writes `size` bytes as the new content of `path`. A regular file (or a new one) is
// replaced as a whole: the bytes go to a temporary file in the same folder, which takes
// the old file's permissions and is flushed to disk before it is renamed over the old
// one, so a failure at any point leaves the old file as it was. A symbolic link is
// followed and its target replaced, the link itself staying. Anything else (a device,
// a FIFO with a reader) is written into directly, as it cannot be replaced.
// 0, or -1 with errno telling why.
int tq_replace_file(const char* path, const void* data, size_t size);
