// The user's files around one run: no output of the run may land on a file the run reads
// (the ROM set above all), and eeprom.nv is only written over when what it held was seen
// or kept.
#pragma once

#include <string>
#include <vector>

struct vq_machine_t;

// A file a run reads or writes, with what it is to the user ("the ROM set").
struct RunFile {
    const char* what;
    std::string path;
};

// Whether `a` and `b` name one file: the same regular file however it is reached (a
// symbolic link, "./", a second hard link), or, while neither exists, the same place: the
// same name in the same folder, however the folder is reached (tq_file_place).
// Devices and FIFOs are never one file with anything: two outputs may both be /dev/null.
bool tq_same_file(const std::string& a, const std::string& b);

// Empty when no output is an input or another output; else the message naming both
// (no line feed).
std::string tq_output_clash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// The outputs the command line asks of a run: the picture, the WAV and the profile of a
// headless run, or the menu shot (`menu_shot`, null when not asked for) of the windowed
// game.
std::vector<RunFile> tq_run_outputs(int argc, char** argv, const char* menu_shot);

// The files a run reads besides its outputs' own old contents: the ROM set at `rom`,
// settings.ini, eeprom.nv and the native profile the command line names.
std::vector<RunFile> tq_run_inputs(int argc, char** argv, const std::string& rom);

// The clash message (as tq_output_clash gives it) when the bezel preview's picture at
// `out` would take the place of the ROM set the command line names, settings.ini or
// eeprom.nv; empty otherwise. The preview reads none of them, but each is the user's.
std::string tq_preview_clash(int argc, char** argv, const char* out);

// What the end of the game may do with eeprom.nv, as its load at start found it.
struct EepromFile {
    std::string path;
    bool unread = false;  // there and not read: it is never written over
    long long size = 0;   // its size at start, when that was not 128 bytes
    std::string aside;    // non-empty: where the file goes before a new image replaces it
};

// Loads eeprom.nv at `path` into the machine and says on stderr what the user must hear
// of: a file that could not be read (kept as it was), one of the wrong size (its bytes
// kept under the name the line gives before a save replaces it). `saves` is false for
// a run that never saves the EEPROM (the headless runner), which promises nothing
// about a save.
EepromFile tq_eeprom_start(vq_machine_t* m, const char* path, bool saves = true);

// Saves the machine's EEPROM as `file` allows: a file that was not read is not written
// over, one of the wrong size is first copied aside. False, with one line on stderr
// naming the file and the reason, when nothing was saved.
bool tq_eeprom_end(const vq_machine_t* m, EepromFile& file);
