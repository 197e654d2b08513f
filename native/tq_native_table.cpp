/*
 * Merges the rows and segment functions of the routine groups into one table sorted by address,
 * and refuses it at the first fault. The build collects, sorts and looks for duplicates, then
 * matches segment groups to the listed ranges, and finally checks each row's address, description,
 * masks and rule. The program's own table is built this way on first use and kept, and the two
 * accessors at the end hand out either the table or the reason it was refused.
 */
#include "native/tq_native_table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>

#include "native/tq_native_groups.h"
#include "native/tq_native_rules.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t FIRST_CODE_ADDRESS = 0x000400;  // below it lies the vector table

// Gives back -1 in each case so that callers can write `return fail(...)`. A null or zero-sized
// buffer loses only the text, and a long text is cut to fit.
int fail(char* err, size_t err_size, const char* fmt, ...) {
    if (err && err_size) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(err, err_size, fmt, ap);
        va_end(ap);
    }
    return -1;
}

// Description classes, and whether a suffix follows the address.
struct desc_class_t {
    std::string_view word;
    bool suffix;
};

// A new class word must be added here before desc_fault accepts it, and tq_native_rule_fault must
// know it too or have its rows listed.
constexpr desc_class_t DESC_CLASSES[] = {
    {"Fn", true},          {"Seg", true},         {"Kernel", true},     {"Task", true},
    {"Obj", false},        {"PlayerShot", false}, {"Obj_Dying1", false}, {"Obj_Dying2", false},
    {"Obj_Dying3", false}, {"ObjScript", false},  {"ObjMove", false},   {"EnemyBullet", false},
};

const desc_class_t* find_class(std::string_view word) {
    for (const desc_class_t& c : DESC_CLASSES)
        if (c.word == word) return &c;
    return nullptr;
}

// Lower-case digits and an empty text are both refused.
bool upper_hex(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
}

// "Class 0xAAAAAA" or "Class 0xAAAAAA suffix"; an Obj address may carry one
// leading zero digit more. Returns null when the text follows the rules,
// else what is wrong with it.
const char* desc_fault(const native_entry_t& e) {
    if (!e.desc) return "no description";
    const std::string_view d = e.desc;
    const size_t sp = d.find(' ');
    if (sp == std::string_view::npos) return "no address in the description";
    const desc_class_t* cls = find_class(d.substr(0, sp));
    if (!cls) return "unknown class word";
    std::string_view rest = d.substr(sp + 1);
    if (!rest.starts_with("0x")) return "address without 0x";
    rest.remove_prefix(2);
    // find gives npos when no suffix follows; the minimum turns that into the end of the text.
    const size_t end = std::min(rest.find(' '), rest.size());
    std::string_view digits = rest.substr(0, end);
    // "Obj 0x011B06E" loses its extra zero and is compared as 11B06E. Whether that row may use the
    // long form is left to the rules.
    if (cls->word == "Obj" && digits.size() == 7 && digits[0] == '0') digits.remove_prefix(1);
    char own[8];
    // row_fault has already limited the address to 0x1FFFFF, so six digits are enough.
    std::snprintf(own, sizeof own, "%06X", unsigned(e.addr));
    if (digits.size() != 6 || !upper_hex(digits) || digits != own) return "address differs from the row's";
    const std::string_view suffix = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
    // Catches a blank after the address with nothing behind it, and a blank at the end of the
    // suffix.
    if (end < rest.size() && (suffix.empty() || suffix.back() == ' ')) return "empty or padded suffix";
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // count as control characters.
    if (std::any_of(suffix.begin(), suffix.end(), [](char c) { return uint8_t(c) < 0x20; }))
        return "control character in the suffix";
    // Fails in both directions: an Fn without a suffix and an Obj with one.
    if (cls->suffix != !suffix.empty()) return cls->suffix ? "class needs a suffix" : "class takes no suffix";
    return nullptr;
}

// A routine that returns like RTS continues at its return address and keeps
// the caller's status word, so there is no PC or SR of its own to compare.
const char* mask_fault(const native_entry_t& e) {
    if (e.mask[NATIVE_MASK_SR] > 0xFFFF) return "SR mask wider than 16 bits";
    if (e.kind == NATIVE_KIND_RTS && (e.mask[NATIVE_MASK_PC] || e.mask[NATIVE_MASK_SR]))
        return "PC or SR mask on a row that returns like RTS";
    return nullptr;
}

// The order matters. The address range is checked before desc_fault prints the address into its
// small buffer, and the description is known to be present before the rules read it.
const char* row_fault(const native_entry_t& e) {
    if (e.addr & 1) return "odd address";
    if (e.addr < FIRST_CODE_ADDRESS || e.addr > 0x1FFFFF) return "address out of range";
    if (e.kind > NATIVE_KIND_PC_SR) return "unknown kind";
    if (!e.wrapper) return "no wrapper";
    if (const char* f = desc_fault(e)) return f;
    if (const char* f = mask_fault(e)) return f;
    return tq_native_rule_fault(e);
}

constexpr bool seg_ranges_sorted() {
    for (size_t i = 0; i < std::size(TQ_SEG_RANGES); i++) {
        if (TQ_SEG_RANGES[i].lo > TQ_SEG_RANGES[i].hi) return false;
        // Ends are inclusive, so a range that starts on its neighbour's last address already
        // overlaps.
        if (i > 0 && TQ_SEG_RANGES[i - 1].hi >= TQ_SEG_RANGES[i].lo) return false;
    }
    return true;
}
static_assert(seg_ranges_sorted(), "segment ranges must be sorted and must not overlap");

}  // namespace

const tq_seg_range_t* tq_seg_range_of(uint32_t pc) {
    const tq_seg_range_t* end = std::end(TQ_SEG_RANGES);
    // Finds the first range that starts after pc, so only the one before it can hold pc. For
    // 0x0B9000 that is 0x0B8404 to 0x0B9359; 0x011000 comes after task 0's last address, 0x010476,
    // and gives null.
    const tq_seg_range_t* it =
        std::upper_bound(std::begin(TQ_SEG_RANGES), end, pc, [](uint32_t a, const tq_seg_range_t& r) { return a < r.lo; });
    // A pc below the first range has no predecessor, so that case must be tested before it - 1 is
    // read.
    if (it == std::begin(TQ_SEG_RANGES) || pc > (it - 1)->hi) return nullptr;
    return it - 1;
}

// `segs` must be sorted by lo. The result points into the vector and is lost when the vector
// changes.
const tq_seg_group_t* seg_group_of(const std::vector<tq_seg_group_t>& segs, uint32_t pc) {
    const tq_seg_range_t* range = tq_seg_range_of(pc);
    if (!range) return nullptr;
    auto it = std::lower_bound(segs.begin(), segs.end(), range->lo,
                               [](const tq_seg_group_t& g, uint32_t lo) { return g.lo < lo; });
    // A listed range may have no group that implements it; the next group found is then not taken
    // in its place.
    return it != segs.end() && it->lo == range->lo ? &*it : nullptr;
}

// Stops at the first fault; no rows at all pass. The order is tested here too, so rows that did
// not come through the build can be checked.
int tq_native_table_check(const native_entry_t* rows, size_t n, char* err, size_t err_size) {
    for (size_t i = 0; i < n; i++) {
        const native_entry_t& e = rows[i];
        if (const char* f = row_fault(e))
            return fail(err, err_size, "row %06X (%s): %s", unsigned(e.addr), e.desc ? e.desc : "-", f);
        if (i > 0 && rows[i - 1].addr >= e.addr)
            return fail(err, err_size, "row %06X %s after %06X", unsigned(e.addr),
                        rows[i - 1].addr == e.addr ? "repeated" : "out of order", unsigned(rows[i - 1].addr));
    }
    return 0;
}

// Use `out` only after a return of 0. On a repeated address the function returns before it has
// refilled the rows and subsystems.
int tq_native_table_build(const tq_native_group_t* const* groups, size_t n, tq_native_table_t* out, char* err,
                          size_t err_size) {
    // Sorting mixes the groups, so each row keeps its origin for its subsystem number and for the
    // message about a repeated address.
    struct tagged_t {
        native_entry_t row;
        const tq_native_group_t* group;
    };
    std::vector<tagged_t> rows;
    out->segs.clear();
    for (size_t g = 0; g < n; g++) {
        for (size_t i = 0; i < groups[g]->row_count; i++) rows.push_back({groups[g]->rows[i], groups[g]});
        out->segs.insert(out->segs.end(), groups[g]->segs, groups[g]->segs + groups[g]->seg_count);
    }
    // Being stable, the sort leaves rows with equal addresses in group order, and the message
    // names the earlier group first.
    std::stable_sort(rows.begin(), rows.end(), [](const tagged_t& a, const tagged_t& b) { return a.row.addr < b.row.addr; });
    for (size_t i = 1; i < rows.size(); i++) {
        if (rows[i].row.addr == rows[i - 1].row.addr)
            return fail(err, err_size, "row %06X given by both %s and %s", unsigned(rows[i].row.addr),
                        rows[i - 1].group->name, rows[i].group->name);
    }
    out->rows.clear();
    out->subsystem.clear();
    for (const tagged_t& t : rows) {
        // rows and subsystem are filled in step: the same index in both means the same row.
        out->rows.push_back(t.row);
        out->subsystem.push_back(t.group->subsystem);
    }
    std::sort(out->segs.begin(), out->segs.end(), [](const tq_seg_group_t& a, const tq_seg_group_t& b) { return a.lo < b.lo; });
    for (size_t i = 0; i < out->segs.size(); i++) {
        const tq_seg_group_t& s = out->segs[i];
        const tq_seg_range_t* range = tq_seg_range_of(s.lo);
        // A group must start exactly where a listed range starts. An address inside a range is
        // refused, because seg_group_of looks groups up by the range's first address.
        if (!range || range->lo != s.lo) return fail(err, err_size, "segment group %06X starts no listed range", unsigned(s.lo));
        if (!s.fn) return fail(err, err_size, "segment group %06X has no function", unsigned(s.lo));
        if (i > 0 && out->segs[i - 1].lo == s.lo)
            return fail(err, err_size, "segment group %06X given twice", unsigned(s.lo));
    }
    // Runs after the segment groups are sorted, as seg_group_of bisects them. It ensures that a
    // row with the shared segment wrapper has a function behind it.
    for (const native_entry_t& e : out->rows) {
        if (e.wrapper == ad_seg && !seg_group_of(out->segs, e.addr))
            return fail(err, err_size, "segment row %06X lies in no segment group", unsigned(e.addr));
    }
    return tq_native_table_check(out->rows.data(), out->rows.size(), err, err_size);
}

void tq_native_table_counts(const tq_native_table_t* t, uint32_t counts[TQ_NATIVE_SUBSYSTEMS]) {
    std::fill(counts, counts + TQ_NATIVE_SUBSYSTEMS, 0u);
    // A subsystem number of 14 or more is left out, since it would write past the caller's array.
    for (uint32_t s : t->subsystem)
        if (s < TQ_NATIVE_SUBSYSTEMS) counts[s]++;
}

namespace {

struct program_table_t {
    tq_native_table_t merged;
    char fault[256] = "";
    bool ok = false;
};

// Merged and checked once, on first use.
const program_table_t& program_table() {
    // The local static makes the build run once, even when several threads ask first at the same
    // time; the others wait for it.
    static const program_table_t* table = [] {
        static const tq_native_group_t* const groups[] = {
#define TQ_NATIVE_GROUP_ADDRESS(name) &name,
            TQ_NATIVE_GROUPS(TQ_NATIVE_GROUP_ADDRESS)
#undef TQ_NATIVE_GROUP_ADDRESS
        };
        // Static, so the table, the pointers into it and the fault text stay valid until the
        // program ends.
        static program_table_t t;
        t.ok = tq_native_table_build(groups, std::size(groups), &t.merged, t.fault, sizeof t.fault) == 0;
        return &t;
    }();
    return *table;
}

}  // namespace

// Null means the table was refused; tq_native_program_table_fault then gives the reason. Exactly
// one of the two returns null, and either may be called first.
const tq_native_table_t* tq_native_program_table() {
    const program_table_t& t = program_table();
    return t.ok ? &t.merged : nullptr;
}

const char* tq_native_program_table_fault() {
    const program_table_t& t = program_table();
    return t.ok ? nullptr : t.fault;
}
