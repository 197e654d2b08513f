// Start-up steps of the `tessarine` entry that decide things from the command line, the
// environment and the files around the program, kept apart from main() so they can be
// tested without starting a process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/settings.h"
#include "native/vq_native_profile.h"

struct vq_machine_t;

// Native runtime choices of the command line.
struct NativeOptions {
    bool native = true;                 // off: every instruction interpreted
    bool verify = false;                // "--native-verify"; kept even when a later
                                        // "--interpreter" turns native mode off
    bool report = false;                // headless only: report at the end
    const char* profile = nullptr;      // null: the built-in profile
    const char* profile_out = nullptr;  // headless only: profile saved here at the end
    std::vector<uint32_t> only;         // 68k entry addresses allowed to run natively
    std::vector<uint32_t> skip;         // 68k entry addresses kept on the interpreter
};

// Checks the values of every option that takes some ("--headless", "--wav", "--press",
// "--renderer" and the native ones): each present and not an option itself, N (0 to
// INT32_MAX) and SCALE (1 to 4) of "--headless" whole numbers in range, a negative
// SCALE included, addresses within the 68k's 24 bits, presses of the form KEY:FROM-TO.
// First of all, the argument taken as the ROM set must not be an output of the run as
// well. Empty when the command line is fit to run, else the one thing wrong with it,
// naming the option and the value as tq_shown shows it (no line feed). A typo must not
// run as some other number or file: read as atoi reads them, "--headless abc" would run
// no frames and succeed.
std::string tq_startup_check_args(int argc, char** argv);

// The same for the bezel preview's "--bezel-preview OUT [ZONE]": OUT not an option,
// ZONE, when a word follows OUT that does not begin with '-' or is a negative number, a
// whole number from 0 to INT32_MAX.
std::string tq_startup_check_preview(int argc, char** argv);

// The modes that read the command line: the renderer list, whose command line is not
// checked, and the modes checked by tq_startup_check_preview or tq_startup_check_args.
enum class RunMode { list, preview, headless, windowed };

// What the user must hear of a command line that passed its mode's check, one line
// each without the line feed: every argument no scan of `mode` takes (an unknown option,
// a stray word, a second "--headless" or zip, an option of another mode, a press whose
// FROM is above its TO, anything but "--list-renderers" in the renderer list), named
// with its values and why it is ignored, and the entries of the address lists that gave
// 0 for want of digits or were left unread. Values are shown as tq_shown shows them.
std::vector<std::string> tq_startup_arg_notes(int argc, char** argv, RunMode mode);

// One scan over argv[1..argc-1]; an option that takes an argument consumes it, and one
// standing last is ignored. The address lists are read by the native runtime's own rule.
NativeOptions tq_startup_native_options(int argc, char** argv);

// What the windowed game asks of its renderer.
struct WindowChoice {
    std::string renderers;  // comma-separated render driver names; "auto": SDL's choice
    bool handheld = false;
};

// The renderer list from the `renderer` setting, TQ_RENDERER (`env_renderer`, null when
// unset) and "--renderer", and "--handheld". Handheld turns the `fullscreen` setting on
// and a list of exactly "auto" into the drivers that suit a handheld.
WindowChoice tq_startup_window_choice(int argc, char** argv, Settings& settings, const char* env_renderer);

// The native runtime as the entry drives it: the program hands in the runtime's own
// calls, the tests may hand in a recorder.
struct NativeRuntimeOps {
    void (*set_filter)(const uint32_t* only, uint32_t n_only, const uint32_t* skip, uint32_t n_skip);
    void (*enable)(vq_machine_t* m, int verify);
    // 0, or non-zero with errno set when the file cannot be read; `matched` receives the
    // rows it named, `notes` the lines it skipped.
    int (*profile_load)(const char* path, int* matched, std::vector<vq_profile_note_t>* notes);
    void (*profile_load_builtin)();
    // Null when the table is fit to run, else what is wrong with it.
    const char* (*table_fault)();
};

// The runtime's own calls, with the profile the program carries as the built-in one.
const NativeRuntimeOps& tq_startup_native_runtime();

// Switches the native runtime on or off as `options` ask (filter lists, then enable,
// then the profile) and says on stderr which mode runs. A profile file that cannot be
// used leaves the built-in profile in charge, never every row switched on, and the line
// says why; each line of it that was skipped is named with its number. A table that
// fails its check keeps native mode off, and the line says why.
void tq_startup_native(vq_machine_t* m, const NativeOptions& options, const NativeRuntimeOps& runtime);
