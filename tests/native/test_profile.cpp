// Filter lists, profile lines, loading a profile from text and from a file,
// saving, and the report.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "board/tq_file.h"
#include "native/vq_native_profile.h"
#include "tests/support/file_size_limit.h"
#include "tests/native/native_test_support.h"

using namespace native_test;

namespace {

// Stands in as the function of each table row and returns -1 without touching the context or the
// registers. The tests below write the counters by hand and don't depend on a row doing any work.
int declines(native_ctx_t*, native_regs_t*) { return -1; }

constexpr uint32_t ROW_A = 0x000944, ROW_B = 0x001A72, ROW_C = 0x001D8A;

// The order fixes the row indexes: 0 is 000944, 1 is 001A72, 2 is 001D8A. switches(), set_counts()
// and the expected vectors all rely on that order, so a row added or moved here changes what they
// mean.
Table three_rows() {
    return Table({tq_row(ROW_A, NATIVE_KIND_RTS, declines, "Fn 0x000944 auto", TQ_MASKS_ARGS),
                  tq_row(ROW_B, NATIVE_KIND_RTS, declines, "Fn 0x001A72 auto", TQ_MASKS_ARGS),
                  tq_row(ROW_C, NATIVE_KIND_RTS, declines, "Fn 0x001D8A Rng_Next", TQ_MASKS_D0)});
}

// What a profile can change in a row: dirty 1 means the row is switched off, charge holds the
// cycles its line gave. The defaulted comparison lets a whole vector of rows be checked with one
// EXPECT_EQ.
struct Switch {
    uint32_t dirty;
    int32_t charge;
    bool operator==(const Switch&) const = default;
};

// Copies the state of the rows in table order. The bound 3 has to match three_rows(), and a table
// must be set first, as the pointer from vq_native_entry_stats is dereferenced unchecked.
std::vector<Switch> switches() {
    std::vector<Switch> out;
    for (uint32_t i = 0; i < 3; i++) out.push_back({vq_native_entry_stats(i)->dirty, vq_native_entry_stats(i)->charge});
    return out;
}

// The state right after enabling, before any profile applies. Tests compare against it to show
// that a load which matched no row left the table alone, rather than switching every unlisted row
// off.
const std::vector<Switch> ALL_ON = {{0, 0}, {0, 0}, {0, 0}};

// Each count defaults to zero so a test names just the ones it needs. Designated initializers have
// to follow this order of declaration, or the calls to set_counts() no longer compile.
struct Counts {
    uint64_t calls = 0, bailouts = 0, verified = 0, mismatches = 0, ref_cycles = 0, timeouts = 0;
};

// Overwrites all six counters of the row, so a count left out of the braces becomes 0 instead of
// keeping its old value. Dirty and charge are not touched. The tests here call it after
// vq_native_enable.
void set_counts(uint32_t row, const Counts& c) {
    native_entry_stats_t* s = vq_native_entry_stats(row);
    s->calls = c.calls;
    s->bailouts = c.bailouts;
    s->verified = c.verified;
    s->mismatches = c.mismatches;
    s->ref_cycles = c.ref_cycles;
    s->timeouts = c.timeouts;
}

// Binary mode keeps carriage returns and NUL bytes as given. The stream is a temporary that is
// destroyed at the end of its statement, so the text is flushed and closed before the path is
// handed back. Removing the file is up to the caller.
std::string write_temp(const char* name, const std::string& text) {
    const std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Returns the raw bytes so a comparison also covers line ends; a file that can't be opened reads
// as an empty string.
std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A stray character ends the reading but is no error: "12G34" gives 0x12 and true. An entry
// without digits gives 0, while a comma at the very end adds nothing. False is kept for a number
// outside 0 to FFFFFF, and 1000000 is the first one above it.
TEST(FilterList, ValuesReadAsHexUpToTheFirstStrayCharacter) {
    struct Case {
        const char* value;
        std::vector<uint32_t> list;
        bool ok = true;
    };
    const Case cases[] = {
        {"1A72,1D8A", {0x1A72, 0x1D8A}},
        {"12G34", {0x12}},
        {",12", {0, 0x12}},
        {"12,", {0x12}},
        {"1A2B,0x3C", {0x1A2B, 0x3C}},
        {"1A2B;3C", {0x1A2B}},
        {"1A2B,,3C", {0x1A2B, 0, 0x3C}},
        {" 0x10, 20", {0x10, 0x20}},
        {" 0x0D0C7A, 12fffe", {0x0D0C7A, 0x12FFFE}},
        {"", {}},
        {"zz", {0}},
        {"zz,12", {0}},
        {"FFFFFF", {0xFFFFFF}},
        // Beyond the 24-bit bus or negative: strtoul would wrap both onto row 0x000402.
        {"1000000", {}, false},
        {"944,100000402", {0x944}, false},
        {"-FFFFFFFFFFFFFBFE", {}, false},
        {" -1", {}, false},
        {"FFFFFFFFFFFFFFFFFFFF", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new list for each case, since the parser appends to what it is given.
        std::vector<uint32_t> list;
        EXPECT_EQ(vq_native_parse_list(c.value, list), c.ok);
        // Checked for refused values too: "944,100000402" returns false but leaves the 0x944 read
        // before the bad entry in the list.
        EXPECT_EQ(list, c.list);
    }
}

// The list keeps its rule; what the user should hear of is told apart: entries that
// gave 0 for want of digits, and where the list stopped reading.
TEST(FilterList, NotesNameEmptyEntriesAndWhatIsLeftUnread) {
    // The positions in empty count from 1. In "1A2B,,3C" the second entry has no digits, so the
    // list gets a 0 there and the note says 2. A blank after a number is no separator: "402 944"
    // gives 0x402 and leaves " 944", blank included. "0x" reads as the digit 0 with "x" left over,
    // so it is not noted as empty.
    const struct {
        const char* value;
        std::vector<uint32_t> list;
        std::vector<uint32_t> empty;
        const char* unread;  // null: read to the end
    } cases[] = {
        {"1A72,1D8A", {0x1A72, 0x1D8A}, {}, nullptr},
        {"", {}, {}, nullptr},
        {",", {0}, {1}, nullptr},
        {"zz", {0}, {1}, "zz"},
        {"402junk", {0x402}, {}, "junk"},
        {"402 944", {0x402}, {}, " 944"},
        {"1A2B,,3C", {0x1A2B, 0, 0x3C}, {2}, nullptr},
        // A blank entry has no digits either, and the blank is no comma: the list ends there.
        {", ,12", {0, 0}, {1, 2}, " ,12"},
        {"0x", {0}, {}, "x"},
        {"12,", {0x12}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<uint32_t> list;
        vq_list_notes_t notes;
        // Text left unread still returns true, so a caller that wants to warn about it has to look
        // at the notes and not at the result.
        EXPECT_TRUE(vq_native_parse_list(c.value, list, &notes));
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(notes.empty_entries, c.empty);
        if (c.unread)
            EXPECT_STREQ(notes.unread, c.unread);
        else
            EXPECT_EQ(notes.unread, nullptr);
    }
}

// The second call must keep what the first one stored, in order. A parser that cleared its list
// would drop 1A72 here.
TEST(FilterList, RepeatedOptionsAppendToOneList) {
    std::vector<uint32_t> list;
    vq_native_parse_list("1A72", list);
    vq_native_parse_list("1D8A,944", list);
    EXPECT_EQ(list, (std::vector<uint32_t>{0x1A72, 0x1D8A, 0x944}));
}

using FilterWiring = NativeTest;

// With no filter all three rows are hooked. A skip list takes its rows away, a non-empty only list
// leaves just the rows it names, and a row named in both is not hooked: skip wins, hence 0 hooks
// for "1A72" in each.
TEST_F(FilterWiring, ParsedListsDecideWhichRowsAreHooked) {
    struct Case {
        const char* only;
        const char* skip;
        uint32_t hooks;
    };
    const Case cases[] = {
        {"", "1A72,1D8A", 1},
        {"1A72", "", 1},
        {"1A72", "1A72", 0},
        {"", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.only) + " / " + c.skip);
        std::vector<uint32_t> only, skip;
        vq_native_parse_list(c.only, only);
        vq_native_parse_list(c.skip, skip);
        Machine hm;
        Table table = three_rows();
        vq_native_set_table(&table.t);
        // The filter is set before the enabling call because the hook count checked below is
        // settled there. An empty list is passed with a count of 0 and means no restriction, not
        // that nothing may run.
        vq_native_set_filter(only.data(), uint32_t(only.size()), skip.data(), uint32_t(skip.size()));
        vq_native_enable(hm.m.get(), 0);
        EXPECT_EQ(stats().hooks, c.hooks);
    }
}

// Two tables drive this test: one for the fields of a line and whether it is taken, one for the
// reason given when it is not. Columns after the cycles are ignored, which lets a line with the
// further columns that vq_native_profile_save writes be read back.
TEST(ProfileLine, FieldsAndWhatMakesALineUnreadable) {
    struct Case {
        const char* line;
        bool ok;
        uint64_t addr;
        const char* status;
        uint64_t cycles;
    };
    // The wording is compared exactly, so a changed message in the parser has to be changed here
    // as well.
    constexpr const char* kAddress = "the address is no hexadecimal number from 0 to FFFFFF";
    // The limit falls between two cases below: the 15 letters up to "o" are taken, the 16 up to
    // "p" are refused as a whole and not cut short.
    constexpr const char* kLongStatus = "the status is longer than 15 characters";
    // The upper bound is the largest int32_t, the type of the charge that the cycles end up in.
    constexpr const char* kCycles = "the cycles are no whole number from 0 to 2147483647";
    // For a refused line the last three values are fillers and are not compared.
    const Case cases[] = {
        {"000944\tclean\t1801", true, 0x944, "clean", 1801},
        {"000944 clean   1801\n", true, 0x944, "clean", 1801},
        {"  0x944\tdirty\t7", true, 0x944, "dirty", 7},
        {"000944\tclean\t1801\t3\t0\tFn 0x000944 auto\n", true, 0x944, "clean", 1801},
        {"000944\tabcdefghijklmnop\t5", false, 0, "", 0},
        {"000944\tabcdefghijklmno\t5", true, 0x944, "abcdefghijklmno", 5},
        // A 16th letter no longer spills into the cycles: this was "cleancleanclean", 123.
        {"000944\tcleancleanclean123\t5", false, 0, "", 0},
        // The status rule stays: anything but "dirty" is a word for clean.
        {"000944\tDIRTY\t5", true, 0x944, "DIRTY", 5},
        {"FFFFFF\tclean\t5", true, 0xFFFFFF, "clean", 5},
        {"1000000\tclean\t5", false, 0, "", 0},
        {"100000402\tclean\t5", false, 0, "", 0},
        {"-FFFFFFFFFFFFFBFE\tclean\t5", false, 0, "", 0},
        // Cycles are a charge: an unsigned decimal up to INT32_MAX, nothing wrapped.
        {"000944\tclean\t2147483647", true, 0x944, "clean", 2147483647},
        {"000944\tclean\t2147483648", false, 0, "", 0},
        {"000944\tclean\t4294967297", false, 0, "", 0},
        {"000944\tclean\t-5", false, 0, "", 0},
        {"000944\tclean\t+5", false, 0, "", 0},
        {"000944\tclean\t12x", false, 0, "", 0},
        {"# addr\tstatus\tavg_cycles", false, 0, "", 0},
        {"#000944\tclean\t1801", false, 0, "", 0},
        {"000944\tclean", false, 0, "", 0},
        {"000944\tclean\tmany", false, 0, "", 0},
        {"status\t000944\t5", false, 0, "", 0},
        // The address ends at a blank: "944dirty" is no address 944D with status "irty".
        {"944dirty 5", false, 0, "", 0},
        {"944dirty 5 7", false, 0, "", 0},
        {"000944x\tclean\t5", false, 0, "", 0},
        {"", false, 0, "", 0},
        {"\n", false, 0, "", 0},
    };
    // Why a line is unreadable, for the lines that are neither comments nor blank.
    const struct {
        const char* line;
        // Null means there is nothing to report: the line is a comment, is blank, or was read
        // without fault.
        const char* why;
    } faults[] = {
        {"000944\tabcdefghijklmnop\t5", kLongStatus},
        {"000944\tcleancleanclean123\t5", kLongStatus},
        {"1000000\tclean\t5", kAddress},
        {"-FFFFFFFFFFFFFBFE\tclean\t5", kAddress},
        {"status\t000944\t5", kAddress},
        {"944dirty 5", "no blank or tab follows the address"},
        {"944dirty 5 7", "no blank or tab follows the address"},
        {"000944", "it has no status"},
        {"000944\tclean\t2147483648", kCycles},
        {"000944\tclean\t12x", kCycles},
        {"000944\tclean", kCycles},
        {"# addr\tstatus\tavg_cycles", nullptr},
        {" \t\r\n", nullptr},
        {"000944\tclean\t1801", nullptr},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.line);
        vq_profile_row_t row{};
        // Starts as a text that no case expects, so the null cases pass only if the parser itself
        // clears the pointer.
        const char* why = "unset";
        // Just the reason is looked at here; the result is checked in the loop below.
        vq_native_profile_parse_line(f.line, &row, &why);
        if (f.why)
            EXPECT_STREQ(why, f.why);
        else
            EXPECT_EQ(why, nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        vq_profile_row_t row{};
        // An ASSERT, since the fields compared below mean nothing if the line was taken or refused
        // against expectation. It ends the whole test, so later cases are not tried.
        ASSERT_EQ(vq_native_profile_parse_line(c.line, &row), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(row.addr, c.addr);
        EXPECT_STREQ(row.status, c.status);
        EXPECT_EQ(row.cycles, c.cycles);
    }
}

using ProfileLoad = NativeTest;

// As soon as one line matches a row, rows without a valid line are switched off: after "000944
// clean 1801" rows 1 and 2 stand at {1, 0}. If no line matches, all rows stay on. The large
// numbers would look valid if cut to 32 bits: 4294967301 is 2^32 + 5 and would charge 5, and
// 100000944 would become row 000944.
TEST_F(ProfileLoad, TextSwitchesListedRowsAndTurnsTheRestOff) {
    struct Case {
        const char* what;
        const char* text;
        // Counts matching lines whatever their status, so a dirty line adds one although it
        // switches its row off.
        int matched;
        std::vector<Switch> after;
    };
    const Case cases[] = {
        {"one clean row", "000944\tclean\t1801\n", 1, {{0, 1801}, {1, 0}, {1, 0}}},
        {"blanks for tabs", "000944 clean 1801\n", 1, {{0, 1801}, {1, 0}, {1, 0}}},
        {"last line without a line feed", "001A72\tclean\t89\n000944\tclean\t5", 2, {{0, 5}, {0, 89}, {1, 0}}},
        {"carriage returns", "000944\tclean\t9\r\n001A72\tclean\t8\r\n", 2, {{0, 9}, {0, 8}, {1, 0}}},
        {"status words that are not exactly dirty",
         "000944\tDirty\t5\n001A72\tdirty2\t6\n001D8A\tdirty\t7\n", 3, {{0, 5}, {0, 6}, {1, 0}}},
        {"cycles beyond a charge", "000944\tclean\t4294967301\n001A72\tclean\t2147483648\n", 0, ALL_ON},
        {"address beyond the bus", "100000944\tclean\t5\n001A72\tclean\t6\n", 1, {{1, 0}, {0, 6}, {1, 0}}},
        {"malformed lines skipped", "000944\tclean\n001A72 clean 3\nbogus\n", 1, {{1, 0}, {0, 3}, {1, 0}}},
        {"comments only", "# addr\tstatus\n# nothing\n", 0, ALL_ON},
        {"no row of the table", "123456\tclean\t5\n000946\tdirty\t1\n", 0, ALL_ON},
        {"empty", "", 0, ALL_ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own machine and table, as a load changes the rows and would leave its
        // switches to the next case.
        Machine hm;
        Table table = three_rows();
        enable(hm, table);
        EXPECT_EQ(vq_native_profile_load_string(c.text), c.matched);
        EXPECT_EQ(switches(), c.after);
    }
}

TEST_F(ProfileLoad, DirtyKeepsTheChargeAnEarlierLineGave) {
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    // The first line sets the charge to 40. The dirty line then sets the switch and leaves the
    // charge alone, so its own 7 is ignored. Both lines count as matched.
    EXPECT_EQ(vq_native_profile_load_string("000944\tclean\t40\n000944\tdirty\t7\n"), 2);
    EXPECT_EQ(switches()[0], (Switch{1, 40}));
}

TEST_F(ProfileLoad, LongTextLinesKeepTheirFirst511Characters) {
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    // The first line's tail past character 511 looks like a row but is dropped;
    // the number of the second row starts at character 509 and keeps "12".
    const std::string text = std::string("000944\tclean\t1\t") + std::string(496, 'x') + "001D8A\tclean\t9\n" +
                             "001A72\tclean" + std::string(497, ' ') + "12345\n";
    // The first line has 15 characters before the filler, and 15 + 496 = 511, so the text "001D8A"
    // falls just past the limit and row 2 goes unlisted. In the second, 12 + 497 = 509 characters
    // come before the number, which leaves room for two digits: row 1 is charged 12.
    EXPECT_EQ(vq_native_profile_load_string(text.c_str()), 2);
    EXPECT_EQ(switches(), (std::vector<Switch>{{0, 1}, {0, 12}, {1, 0}}));
}

// A profile file loaded into the enabled table: the rows it matched, and each note as
// its line and why, " (applied)" after the why of a line applied all the same.
struct FileLoad {
    int matched = 0;
    std::vector<std::pair<int, std::string>> notes;
};

// Writes the text to a temporary file, loads it and removes it again. It expects the load to
// succeed, so it suits files with bad lines but not files that can't be read. The table must be
// enabled by the caller beforehand.
FileLoad load_file(const char* name, const std::string& text) {
    const std::string path = write_temp(name, text);
    FileLoad r;
    std::vector<vq_profile_note_t> notes;
    EXPECT_EQ(vq_native_profile_load(path.c_str(), &r.matched, &notes), 0);
    // The reason is copied into a new string, and a note whose line was applied gets the suffix.
    // The expected lists can thus tell a skipped line from an applied one without a third field.
    for (const vq_profile_note_t& n : notes) r.notes.push_back({n.line, n.why + (n.skipped ? "" : " (applied)")});
    std::remove(path.c_str());
    return r;
}

// A file line longer than 511 characters is named and skipped: its first 511 could give
// another charge than it holds (the second line's 12345 would be cut to 12), and its
// tail is never read as a row of its own.
TEST_F(ProfileLoad, FileLinesLongerThan511CharactersAreNamedAndSkipped) {
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    // The same two long lines as in the text test, which there gave charges of 1 and 12. The third
    // line has 14 characters and 497 blanks, exactly 511; its carriage return and line feed are
    // not counted, so it is taken.
    const FileLoad r = load_file("long.tsv", std::string("000944\tclean\t1\t") + std::string(496, 'x') +
                                                 "001D8A\tclean\t9\n" + "001A72\tclean" + std::string(497, ' ') +
                                                 "12345\n" +
                                                 // 511 characters and a CRLF end: as long as a line may be.
                                                 "001D8A\tclean\t7" + std::string(511 - 14, ' ') + "\r\n");
    EXPECT_EQ(r.matched, 1);
    // Rows 0 and 1 end up off although the file mentions them: a skipped line counts as not listed
    // once another line matches.
    EXPECT_EQ(switches(), (std::vector<Switch>{{1, 0}, {1, 0}, {0, 7}}));
    // A long line counts as one line, so the second is reported as 2 and not by the number of
    // pieces it was read in.
    EXPECT_EQ(r.notes, (std::vector<std::pair<int, std::string>>{{1, "it is longer than 511 characters"},
                                                                 {2, "it is longer than 511 characters"}}));
}

// A row listed twice applies both lines, as every line applies; the user hears of the
// later one, which may not be what they meant.
TEST_F(ProfileLoad, ARowListedAgainIsNamedAndAppliesOnTop) {
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    const FileLoad r = load_file("twice.tsv", "000944\tclean\t40\n"
                                              "001A72\tclean\t5\n"
                                              "000944\tclean\t60\n"
                                              "001A72\tdirty\t6\n"
                                              "000944\tdirty\t1\n");
    // Five lines matched, though they name just two rows.
    EXPECT_EQ(r.matched, 5);
    // Row 0 is charged 40, then 60, then switched off with the 60 kept. Row 1 is charged 5 and
    // switched off by a line whose 6 is not used.
    EXPECT_EQ(switches(), (std::vector<Switch>{{1, 60}, {1, 5}, {1, 0}}));
    const std::string on_top =
        " already; a dirty on either line keeps it off, else this line's cycles count (applied)";
    EXPECT_EQ(r.notes, (std::vector<std::pair<int, std::string>>{{3, "000944 was listed on line 1" + on_top},
                                                                 {4, "001A72 was listed on line 2" + on_top},
                                                                 {5, "000944 was listed on line 1" + on_top}}));
}

TEST_F(ProfileLoad, FileThatCannotBeReadOrNamesNoRowChangesNothing) {
    const std::string none = write_temp("none.tsv", "# addr\tstatus\n123456\tclean\t5\n");
    const std::string comments = write_temp("comments.tsv", "# only a comment\n");
    const std::string folder = temp_path("folder.tsv"), fifo = temp_path("fifo.tsv");
    // ASSERT, because without the folder and the FIFO the cases below would meet a missing file
    // and not the kind of path they are about.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        int result;
        int err;
    } cases[] = {
        {temp_path("missing.tsv"), -1, ENOENT},
        // Neither is read: a folder is no profile, and a FIFO would wait for a writer.
        {folder, -1, EISDIR},
        {fifo, -1, TQ_ENOTREG},
        {none, 0, 0},
        {comments, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Machine hm;
        Table table = three_rows();
        enable(hm, table);
        // No count can be -7, so finding 0 afterwards shows that the loader writes the result
        // itself, even when it returns -1.
        int matched = -7;
        // Cleared so that an error left by earlier calls can't pass for the one the loader should
        // set.
        errno = 0;
        EXPECT_EQ(vq_native_profile_load(c.path.c_str(), &matched), c.result);
        // A readable file without a matching row is a success with 0 matches, and errno says
        // nothing after a success.
        if (c.result) {
            EXPECT_EQ(errno, c.err);
        }
        EXPECT_EQ(matched, 0);
        // A failed or fruitless load must not switch rows off, or a wrong path would quietly
        // disable the whole table.
        EXPECT_EQ(switches(), ALL_ON);
    }
    // missing.tsv was never created. std::remove also takes the folder, which is empty.
    for (const std::string& path : {none, comments, folder, fifo}) std::remove(path.c_str());
}

TEST_F(ProfileLoad, FileReadsLikeText) {
    const std::string path = write_temp("ok.tsv", "# addr\tstatus\tavg_cycles\r\n000944 clean 1801\r\n001D8A\tdirty\t3\r\n");
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    int matched = 0;
    EXPECT_EQ(vq_native_profile_load(path.c_str(), &matched), 0);
    EXPECT_EQ(matched, 2);
    // Rows 1 and 2 look alike for different reasons: row 1 has no line, row 2 has a dirty one
    // whose 3 cycles are not stored.
    EXPECT_EQ(switches(), (std::vector<Switch>{{0, 1801}, {1, 0}, {1, 0}}));
    std::remove(path.c_str());
}

// A profile lists the rows that run, so every line of a file that changed nothing is
// named with its number: a mistyped line would switch its row off unseen.
TEST_F(ProfileLoad, FileLinesThatChangeNothingAreNamed) {
    // The literal is split after \0 because "\000" would be one octal escape and the two zeros
    // would be lost. Comments and blank lines produce no note but still count, so the numbers
    // beside the lines are those the notes must give.
    static const char kText[] = "# addr\tstatus\tavg_cycles\n"  // 1: comment
                             "000944\tclean\t5\n"              // 2: taken
                             "\n"                                // 3: blank
                             "garbage here\n"                    // 4
                             "001A72\tclean\t2147483648\n"      // 5
                             "1000944\tclean\t5\n"              // 6
                             "001D8A\tclean\t18\0" "00\n"      // 7: cut at the NUL it would charge 18
                             "000946\tclean\t5\n"              // 8: no such row
                             "001D8A\tdirty\t1\r\n"            // 9: taken
                             "001D8Adirty\t1\n";               // 10: not row 01D8AD, status "irty"
    const std::string path = write_temp("notes.tsv", std::string(kText, sizeof kText - 1));
    Machine hm;
    Table table = three_rows();
    enable(hm, table);
    int matched = 0;
    std::vector<vq_profile_note_t> notes;
    // Lines that can't be used don't make the load fail; the good ones apply and the rest show up
    // in the notes.
    EXPECT_EQ(vq_native_profile_load(path.c_str(), &matched, &notes), 0);
    EXPECT_EQ(matched, 2);
    // Row 1 is off because its one line, number 5, was refused for its cycles. This is the unseen
    // effect the notes are there to reveal.
    EXPECT_EQ(switches(), (std::vector<Switch>{{0, 5}, {1, 0}, {1, 0}}));
    const std::vector<std::pair<int, std::string>> want = {
        {4, "the address is no hexadecimal number from 0 to FFFFFF"},
        {5, "the cycles are no whole number from 0 to 2147483647"},
        {6, "the address is no hexadecimal number from 0 to FFFFFF"},
        {7, "it holds a NUL byte"},
        {8, "000946 names no row of the table"},
        {10, "no blank or tab follows the address"},
    };
    std::vector<std::pair<int, std::string>> got;
    for (const vq_profile_note_t& n : notes) got.push_back({n.line, n.why});
    EXPECT_EQ(got, want);
    std::remove(path.c_str());
}

using ProfileSave = NativeTest;

TEST_F(ProfileSave, AFailedSaveKeepsThePreviousProfile) {
    Machine hm;
    Table table = three_rows();
    vq_native_set_table(&table.t);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
    vq_native_enable(hm.m.get(), 1);
    // Gives row 0 a comparison, as a row with none gets no line in the file.
    set_counts(0, {.calls = 5, .verified = 3, .ref_cycles = 100});
    const std::string path = write_temp("kept.tsv", "000944\tclean\t7\n");
    {
        // Caps the size of written files at 8 bytes, less than the header alone needs, so the save
        // fails midway. The block ends the limit before the old file is read back.
        tq_test::FileSizeLimit full(8);  // the disk fills up part way
        errno = 0;
        EXPECT_EQ(vq_native_profile_save(path.c_str()), -1);
        EXPECT_EQ(errno, EFBIG);
    }
    // The old content must survive byte for byte, which rules out a save that truncates the target
    // before the new text is complete.
    EXPECT_EQ(read_all(path), "000944\tclean\t7\n");
    std::remove(path.c_str());
}

TEST_F(ProfileSave, WritesVerifiedRowsWithTheirAverageAndStatus) {
    Machine hm;
    Table table = three_rows();
    vq_native_set_table(&table.t);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
    vq_native_enable(hm.m.get(), 1);
    // The average divides by the verified runs, not by the calls, and drops the fraction: 100 / 3
    // gives 33, where 100 / 5 would give 20.
    set_counts(0, {.calls = 5, .verified = 3, .ref_cycles = 100});
    // One mismatch among four comparisons is enough for dirty. 70 / 4 is 17.5 and is written as
    // 17.
    set_counts(2, {.calls = 9, .verified = 4, .mismatches = 1, .ref_cycles = 70});
    set_counts(1, {.calls = 2});  // called, never compared
    const std::string path = temp_path("saved.tsv");
    ASSERT_EQ(vq_native_profile_save(path.c_str()), 0);
    // Rows come in table order and row 1 is left out. The header starts with "#", so the loader
    // passes over it as a comment.
    EXPECT_EQ(read_all(path),
              "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname\n"
              "000944\tclean\t33\t3\t0\tFn 0x000944 auto\n"
              "001D8A\tdirty\t17\t4\t1\tFn 0x001D8A Rng_Next\n");
    std::remove(path.c_str());
    EXPECT_EQ(vq_native_profile_save(temp_path("no/such/folder.tsv").c_str()), -1);
}

// ---- report -------------------------------------------------------------------

using NativeReport = NativeTest;

// The cycle part appears once the total is above zero. With 250 of 1000 cycles charged the first
// share is 25.0%; idle cycles are then taken from both sides, (250 - 50) / (1000 - 50) = 21.1%.
// When all cycles are idle the divisor would be 0, and the report has to print 0.0%.
TEST_F(NativeReport, SummaryLineGrowsWithVerifyModeAndCycles) {
    struct Case {
        const char* what;
        int verify;
        int64_t total;
        uint64_t idle, charged;
        const char* line;
    };
    const Case cases[] = {
        {"before any frame", 0, 0, 0, 0, "native: 3 hooks, 0 calls, 0 bailouts (0 after MMIO writes)\n"},
        {"verify mode", 1, 0, 0, 0,
         "native: 3 hooks, 0 calls, 0 bailouts (0 after MMIO writes), 0 verified, 0 mismatches, 0 timeouts\n"},
        {"cycles", 0, 1000, 50, 250,
         "native: 3 hooks, 0 calls, 0 bailouts (0 after MMIO writes), native 25.0% of all cycles, 21.1% of "
         "non-idle cycles\n"},
        {"all cycles idle", 0, 100, 100, 100,
         "native: 3 hooks, 0 calls, 0 bailouts (0 after MMIO writes), native 100.0% of all cycles, 0.0% of "
         "non-idle cycles\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine hm;
        Table table = three_rows();
        vq_native_set_table(&table.t);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(hm.m.get(), c.verify);
        // The total belongs to the machine, while the idle and charged cycles are in the global
        // state, so both places have to be filled for one line of the report.
        hm.m->total_cycles = c.total;
        tq_ns.gst.idle_cycles = c.idle;
        tq_ns.gst.charged_cycles = c.charged;
        EXPECT_EQ(report(), c.line);
    }
}

TEST_F(NativeReport, OneLinePerCalledRow) {
    for (int verify : {0, 1}) {
        SCOPED_TRACE(verify);
        Machine hm;
        Table table = three_rows();
        vq_native_set_table(&table.t);
        vq_native_set_filter(nullptr, 0, nullptr, 0);
        vq_native_enable(hm.m.get(), verify);
        // The totals and the counts per row are stored apart, so they are set by hand to agree: 10
        // + 2 calls and 3 + 1 bailouts.
        native_stats_t& g = tq_ns.gst;
        g.calls = 12;
        g.bailouts = 4;
        g.bailouts_mmio = 1;
        g.verified = 7;
        g.mismatches = 2;
        g.timeouts = 1;
        // 701 cycles over 7 verified runs print as 100, without the fraction.
        set_counts(0, {.calls = 10, .bailouts = 3, .verified = 7, .mismatches = 2, .ref_cycles = 701});
        // With no verified run there is nothing to divide by, and the average must come out as 0.
        // Row 1 keeps zero calls and so gets no line.
        set_counts(2, {.calls = 2, .bailouts = 1, .timeouts = 1});
        // The comparison counts are set in both modes but may show up just in verify mode. The
        // names are padded to a fixed column, so the blanks are part of what is checked.
        const std::string expected =
            verify ? "native: 3 hooks, 12 calls, 4 bailouts (1 after MMIO writes), 7 verified, 2 mismatches, 1 timeouts\n"
                     "  000944 Fn 0x000944 auto                         calls=10 bail=3 verified=7 mism=2 "
                     "timeouts=0 avg_cycles=100\n"
                     "  001D8A Fn 0x001D8A Rng_Next                     calls=2 bail=1 verified=0 mism=0 "
                     "timeouts=1 avg_cycles=0\n"
                   : "native: 3 hooks, 12 calls, 4 bailouts (1 after MMIO writes)\n"
                     "  000944 Fn 0x000944 auto                         calls=10 bail=3\n"
                     "  001D8A Fn 0x001D8A Rng_Next                     calls=2 bail=1\n";
        EXPECT_EQ(report(), expected);
    }
}

}  // namespace
