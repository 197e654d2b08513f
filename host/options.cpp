/*
 * Holds one constant row for each command-line option and finds a row by its name. Callers walk
 * the whole table or look up one word, then read from the row which values follow, which run it
 * belongs to and which of several repeats counts. Rows that change the native choices carry a
 * function that writes them into a NativeOptions; it is null in the others, so test it before the
 * call.
 */
#include "host/options.h"

#include <cstring>

#include "host/startup.h"
#include "native/vq_native.h"

namespace {

using V = OptionValues;
using M = OptionMode;
using R = OptionRepeat;
using N = OptionNeeds;

// Columns: name, values, usage, the values it cannot go without, mode, which of a
// repeated one counts, what else it needs, what it does to the native choices. Of the
// three mode switches the last one given wins; verify, once asked for, stays.
constexpr OptionSpec kOptions[] = {
    {"--list-renderers", V::none, nullptr, {}, M::list, R::each, N::nothing, nullptr},
    {"--bezel-preview",
     V::preview,
     "--bezel-preview OUT [ZONE]",
     {"OUT"},
     M::preview,
     R::first,
     N::nothing,
     nullptr},
    {"--with-menu", V::none, nullptr, {}, M::preview, R::each, N::nothing, nullptr},
    {"--headless",
     V::headless,
     "--headless N OUT [SCALE]",
     {"N", "OUT"},
     M::headless,
     R::first,
     N::nothing,
     nullptr},
    {"--press", V::press, "--press KEY:FROM-TO", {"KEY:FROM-TO"}, M::headless, R::each, N::nothing, nullptr},
    {"--wav", V::text, "--wav PATH", {"PATH"}, M::headless, R::last, N::nothing, nullptr},
    {"--renderer", V::text, "--renderer LIST", {"LIST"}, M::windowed, R::last, N::nothing, nullptr},
    {"--handheld", V::none, nullptr, {}, M::windowed, R::each, N::nothing, nullptr},
    {"--interpreter",
     V::none,
     nullptr,
     {},
     M::game,
     R::each,
     N::nothing,
     [](NativeOptions& o, const char*) { o.native = false; }},
    {"--native",
     V::none,
     nullptr,
     {},
     M::game,
     R::each,
     N::nothing,
     [](NativeOptions& o, const char*) { o.native = true; }},
    {"--native-verify",
     V::none,
     nullptr,
     {},
     M::game,
     R::each,
     N::nothing,
     [](NativeOptions& o, const char*) { o.native = o.verify = true; }},
    {"--native-report",
     V::none,
     nullptr,
     {},
     M::headless,
     R::each,
     N::nothing,
     [](NativeOptions& o, const char*) { o.report = true; }},
    {"--native-profile",
     V::text,
     "--native-profile PATH",
     {"PATH"},
     M::game,
     R::last,
     N::native_unverified,
     [](NativeOptions& o, const char* v) { o.profile = v; }},
    {"--native-profile-out",
     V::text,
     "--native-profile-out PATH",
     {"PATH"},
     M::headless,
     R::last,
     N::nothing,
     [](NativeOptions& o, const char* v) { o.profile_out = v; }},
    {"--native-only",
     V::addresses,
     "--native-only LIST",
     {"LIST"},
     M::game,
     R::each,
     N::native,
     [](NativeOptions& o, const char* v) { vq_native_parse_list(v, o.only); }},
    {"--native-skip",
     V::addresses,
     "--native-skip LIST",
     {"LIST"},
     M::game,
     R::each,
     N::native,
     [](NativeOptions& o, const char* v) { vq_native_parse_list(v, o.skip); }},
};

}  // namespace

// The table is constant and lives as long as the program, so the span and pointers into it stay
// valid.
std::span<const OptionSpec> tq_options() { return kOptions; }

// `word` must not be null, as it goes straight to strcmp.
const OptionSpec* tq_option_find(const char* word) {
    // Names are compared whole, so "--native" does not match "--native-only", and the order of the
    // rows does not matter to the search.
    for (const OptionSpec& spec : kOptions)
        if (std::strcmp(word, spec.name) == 0) return &spec;
    // Values end up here as well as mistyped options: "out.wav" has no row, and neither has
    // "--wav=out.wav", since a value is a word of its own.
    return nullptr;
}
