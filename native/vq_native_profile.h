#pragma once
// Profiles: which rows of the native table run natively and what a native
// call of each costs in emulated cycles. A profile is tab-separated text, one
// row per line, "ADDRESS STATUS CYCLES [VERIFIED MISMATCHES NAME]"; lines
// starting with '#' are comments. A listed row runs natively at its charge,
// or stays on the interpreter when its status is "dirty"; a profile that lists
// at least one row of the table also keeps every row it does not list on the
// interpreter.
//
// Also here: the filter lists of the command line, and the report of a run.
// Everything runs on the thread that runs the machine, before the first frame
// or after the last.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The highest 68k address: the main CPU's bus is 24 bits wide.
inline constexpr uint64_t VQ_NATIVE_ADDR_MAX = 0xFFFFFF;

// What a filter list value held besides its addresses, for the user to hear of.
struct vq_list_notes_t {
    std::vector<uint32_t> empty_entries;  // 1-based numbers of entries without digits
    const char* unread = nullptr;         // the rest of the value after the list ended
};

// Appends the comma-separated hexadecimal addresses of `value` to `list`. Each
// entry is read as strtoul reads base 16 (leading blanks, optional 0x); an
// empty entry gives 0; any character but a comma after an entry ends the list
// there, keeping the entries before it. False, with the entries before it
// appended, at an address that is negative or above VQ_NATIVE_ADDR_MAX, which
// strtoul would wrap onto another row's address. `notes`, when given, receives
// the entries that gave 0 for want of digits and the text left unread.
bool vq_native_parse_list(const char* value, std::vector<uint32_t>& list, vq_list_notes_t* notes = nullptr);

// One row of a profile as the loader reads it.
struct vq_profile_row_t {
    uint64_t addr;
    char status[16];  // at most 15 characters
    uint64_t cycles;
};

// Reads address, status and cycles from one line; false for a comment or a
// line without the three fields, each followed by a blank, a tab or the end of
// the line. An address beyond VQ_NATIVE_ADDR_MAX or
// negative, a status of more than 15 characters, or cycles that are not an
// unsigned decimal up to INT32_MAX (the largest charge a row holds) make a line
// unreadable too, rather than being wrapped or split into another field. `why`,
// when given, receives what is wrong with an unreadable line that is neither a
// comment nor blank (null for those).
bool vq_native_profile_parse_line(const char* line, vq_profile_row_t* out, const char** why = nullptr);

// A line of a profile file the user should hear of: one that changed nothing, and why,
// or one that applies on top of an earlier line listing the same row.
struct vq_profile_note_t {
    int line;  // from 1
    std::string why;
    bool skipped = true;  // false: the line was applied all the same
};

// Applies the profile file at path to the enabled table. 0 when the file was
// read, also when it names no row of the table (then nothing changed); -1, with
// errno telling why and nothing changed, when it cannot be read (a folder or a
// FIFO in its place included). `matched`, when given, receives the rows it
// matched; `notes`, when given, every line other than comments and blank ones
// that was skipped: unreadable, holding a NUL byte, longer than 511 characters (its
// fields may have been cut), or naming no row; and every line that lists a row an
// earlier line listed, which applies on top of it.
int vq_native_profile_load(const char* path, int* matched = nullptr,
                           std::vector<vq_profile_note_t>* notes = nullptr);
// Applies a profile held in memory; returns the number of rows it matched.
int vq_native_profile_load_string(const char* text);
// Writes every row verified at least once, with its measured average cycles
// and "dirty" when any comparison or reference run of it failed. 0, or -1
// with errno set when the file cannot be written (tq_replace_file).
int vq_native_profile_save(const char* path);
// The text vq_native_profile_save writes, for a caller that writes it itself.
std::string vq_native_profile_text();

// The run's counters, then one line per row that was called.
void vq_native_report(std::FILE* stream);
