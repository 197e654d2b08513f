// The profile the program carries: its text and what loading it switches.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "native/tq_native_profile.h"
#include "native/vq_native_profile.h"
#include "tests/native/native_test_support.h"

using namespace native_test;

namespace {

// One parsed line of the profile, keyed by its address in the map. The number is kept for dirty
// rows too, which lets a test tell a row that is switched off from one that lost its value.
struct Row {
    std::string status;
    uint64_t number;
};

// The text read strictly: six upper-case hex digits, tab, status, tab, digits.
std::map<uint32_t, Row> read_builtin(std::vector<uint32_t>* order) {
    std::map<uint32_t, Row> rows;
    std::istringstream in(tq_native_profile_text);
    std::string line;
    // getline drops the newline and yields no extra empty line after the last one, so the rows
    // read equal the newlines in the text.
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        EXPECT_EQ(t1, 6u);
        EXPECT_NE(t2, std::string::npos);
        const std::string addr = line.substr(0, t1), status = line.substr(t1 + 1, t2 - t1 - 1),
                          number = line.substr(t2 + 1);
        // Checked apart from the conversion because stoul in base 16 would also take lower case, a
        // sign or a 0x prefix.
        EXPECT_EQ(addr.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_TRUE(status == "clean" || status == "dirty");
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
        const uint32_t a = uint32_t(std::stoul(addr, nullptr, 16));
        // The vector keeps repeats and text order, both of which the map loses; callers compare
        // the two to find unsorted or duplicate addresses.
        order->push_back(a);
        rows[a] = {status, std::stoull(number)};
    }
    return rows;
}

constexpr uint32_t DIRTY_ROWS[] = {0x000402, 0x000910, 0x000BF6, 0x0014DA, 0x001A34, 0x001A66, 0x001A78,
                                   0x001C90, 0x00222E, 0x003960, 0x004D06, 0x0101A8, 0x0101FA, 0x010352,
                                   0x0C7B48, 0x0C7B7C, 0x0C96EE, 0x0D5620, 0x0DECF8, 0x0EAD28, 0x19F270};

TEST(BuiltinProfile, TextIsSortedRowsOfThreeFields) {
    const size_t len = std::strlen(tq_native_profile_text);
    // A row takes 14 characters plus its digits, since both status words have five letters: 304 *
    // 14 = 4256, leaving 971 digits.
    EXPECT_EQ(len, 5227u);
    EXPECT_EQ(tq_native_profile_text[len - 1], '\n');
    EXPECT_EQ(std::count(tq_native_profile_text, tq_native_profile_text + len, '\n'), 304);

    std::vector<uint32_t> order;
    const std::map<uint32_t, Row> rows = read_builtin(&order);
    EXPECT_EQ(order.size(), 304u);
    // is_sorted accepts equal neighbours, so the size comparison that follows is what rules out
    // duplicates.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(rows.size(), order.size()) << "every address once";

    std::set<uint32_t> dirty;
    // Only clean rows count towards the range; 0x000402 alone, dirty with 9904227, would otherwise
    // push the maximum past 472407.
    uint64_t lo = UINT64_MAX, hi = 0;
    for (const auto& [addr, row] : rows) {
        if (row.status == "dirty") {
            dirty.insert(addr);
            continue;
        }
        lo = std::min(lo, row.number);
        hi = std::max(hi, row.number);
    }
    EXPECT_EQ(dirty, std::set<uint32_t>(std::begin(DIRTY_ROWS), std::end(DIRTY_ROWS)));
    EXPECT_EQ(rows.size() - dirty.size(), 283u);
    EXPECT_EQ(lo, 2u);
    EXPECT_EQ(hi, 472407u);
    EXPECT_EQ(rows.at(0x000402).number, 9904227u) << "a dirty row keeps its number";
}

// The frame interrupt stays on the interpreter by default; the traps, IRQ3,
// the scheduler and the two random-number steps run natively.
TEST(BuiltinProfile, ChargesAndSwitchesOfTheKernelRows) {
    std::vector<uint32_t> order;
    const std::map<uint32_t, Row> rows = read_builtin(&order);
    // at() throws on an absent address, so a kernel row dropped from the text fails the test
    // instead of passing as an empty status.
    for (uint32_t a : {0x001A34u, 0x00222Eu, 0x001A66u}) EXPECT_EQ(rows.at(a).status, "dirty") << std::hex << a;
    for (uint32_t a : {0x001E0Eu, 0x001E76u, 0x001F30u, 0x001F78u, 0x001A54u, 0x002274u})
        EXPECT_EQ(rows.at(a).status, "clean") << std::hex << a;
    EXPECT_EQ(rows.at(0x001A72).number, 89u);
    EXPECT_EQ(rows.at(0x001D8A).number, 75u);
    EXPECT_EQ(rows.at(0x000944).number, 1801u);
}

// Fills the wrapper slot of each row; the test executes no CPU code and looks only at the switches
// and charges.
int never_runs(native_ctx_t*, native_regs_t*) { return -1; }

using BuiltinProfileLoad = NativeTest;

// Over a table that holds every row of the text and two it does not name.
TEST_F(BuiltinProfileLoad, SwitchesOnTheCleanRowsAndOffEveryOther) {
    std::vector<uint32_t> order;
    const std::map<uint32_t, Row> rows = read_builtin(&order);
    const uint32_t unlisted[] = {0x001000, 0x1A1BA6};
    std::vector<native_entry_t> entries;
    for (const auto& [addr, row] : rows) entries.push_back(tq_row(addr, NATIVE_KIND_RTS, never_runs, "Fn", TQ_MASKS_NONE));
    for (uint32_t a : unlisted) entries.push_back(tq_row(a, NATIVE_KIND_RTS, never_runs, "Fn", TQ_MASKS_NONE));
    // The unlisted addresses were appended at the end, and 0x001000 belongs among the low rows.
    // Sorting comes before Table copies the vector, so one index serves both entries and the
    // runtime's statistics.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.addr < b.addr; });
    Machine hm;
    Table table(entries);
    enable(hm, table);

    // The result counts all rows read, dirty ones included, not the 283 switched on.
    EXPECT_EQ(vq_native_profile_load_string(tq_native_profile_text), 304);
    int on = 0;
    for (uint32_t i = 0; i < entries.size(); i++) {
        const native_entry_stats_t* s = vq_native_entry_stats(i);
        const uint32_t a = entries[i].addr;
        SCOPED_TRACE(a);
        on += s->dirty == 0;
        const auto row = rows.find(a);
        if (row == rows.end()) {
            EXPECT_EQ(s->dirty, 1u) << "not in the profile";
        } else if (row->second.status == "dirty") {
            EXPECT_EQ(s->dirty, 1u);
            EXPECT_EQ(s->charge, 0) << "a dirty row is not charged";
        } else {
            EXPECT_EQ(s->dirty, 0u);
            EXPECT_EQ(uint64_t(s->charge), row->second.number);
        }
    }
    // Of 306 entries, 23 stay off: the 21 dirty rows and the two unlisted ones.
    EXPECT_EQ(on, 283);
}

}  // namespace
