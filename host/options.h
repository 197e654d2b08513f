// The options of the command line, one row each. The checks of start-up, the notes on
// what a run does not take and the parsers all read this table, so an option is added
// in one place.
#pragma once

#include <span>

struct NativeOptions;

// The values an option takes after its name.
enum class OptionValues {
    none,
    text,       // a path, or a list the option reads as it is
    addresses,  // 68k entry addresses, read by the native runtime's list rule
    press,      // KEY:FROM-TO
    headless,   // N OUT [SCALE]
    preview,    // OUT [ZONE]
};

// The run an option belongs to: outside it the option is named and ignored.
enum class OptionMode {
    game,      // the headless run and the windowed game alike
    headless,  // "--headless" runs only
    windowed,  // the windowed game only
    preview,   // "--bezel-preview" only
    list,      // "--list-renderers" only
};

// What else an option needs to count.
enum class OptionNeeds {
    nothing,
    native,             // native mode on
    native_unverified,  // native mode on, and not verify mode
};

// Which one of an option given more than once is the one a run takes.
enum class OptionRepeat {
    each,   // every one
    first,  // the first one; later ones are named
    last,   // the last one; the earlier ones are named as replaced
};

struct OptionSpec {
    const char* name;
    OptionValues values;
    const char* usage;           // the option and its values as the messages show them
    const char* value_names[2];  // the values it cannot go without
    OptionMode mode;
    OptionRepeat repeat;
    OptionNeeds needs;
    // Native runtime options: what one does to the native choices (`value` is null for a
    // flag); null for the others.
    void (*native)(NativeOptions& options, const char* value);
};

// Every option the program takes.
std::span<const OptionSpec> tq_options();

// The row of `word`, or null when it is no option of the program.
const OptionSpec* tq_option_find(const char* word);
