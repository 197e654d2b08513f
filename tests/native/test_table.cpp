// The native table: merging routine groups, the row rules, and the program's
// own table as it stands.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "native/tq_native_groups.h"
#include "native/tq_native_rules.h"
#include "native/tq_wrappers.h"
#include "tests/native/native_test_support.h"

namespace {

// Leaves registers and memory alone, so whatever a test sees change after calling a row built on
// it was done by the row's wrapper.
int twin(native_ctx_t*, native_regs_t*) { return 0; }
int obj_twin(native_ctx_t*, uint32_t) { return 0; }
// Like obj_twin it is never called here: the tests only need a function pointer that is not null
// and can be registered.
uint32_t seg_twin(native_ctx_t*, native_regs_t*, uint32_t) { return 0xFFFFFFFF; }

// Rows written with the family macros, as a routine group writes them.
int Fn_0B7D80(native_ctx_t* c, native_regs_t* r) { return twin(c, r); }
// The macro is given only the address digits, so Fn_0B7D80 has to be declared above it under
// exactly that name.
TQ_WRAP_FN(0B7D80)
TQ_WRAP_OBJ(0FFCF4, obj_twin)
TQ_WRAP_FIXED(0910CC, twin)
uint32_t Kern_001E76(native_ctx_t*, native_regs_t*) { return 0x001F18; }
// A trap twin returns the address to continue at. The wrapper stores it in PC and leaves A7 alone,
// as the merge test checks with 0x001F18.
TQ_WRAP_TRAP(001E76, Kern_001E76)
void Leaf_16AB58(native_ctx_t*, native_regs_t* r) { r->d[0] = 9; }
// A leaf twin only touches registers; the return belongs to the wrapper, which raises A7 by 4 as
// an RTS would.
TQ_WRAP_LEAF(16AB58)

const native_entry_t GROUP_A[] = {
    TQ_ROW_OBJ(0FFCF4),
    TQ_ROW_FN(0B7D80),
    TQ_ROW_SEG(0B840A, "0B8404 group", TQ_MASKS_REGS_PC),
    TQ_ROW_TRAP(001E76, "TRAP 1"),
    TQ_ROW_LEAF(16AB58),
};
// Neither group lists its rows in address order, and the addresses of the two groups interleave,
// so a sorted result can only come from the merge.
const native_entry_t GROUP_B[] = {
    TQ_ROW_FIXED(0910CC, "auto", TQ_MASKS_ARGS),
    tq_row(0x0CF4B8, NATIVE_KIND_RTS, twin, "ObjMove 0x0CF4B8", TQ_MASKS_NONE),
    tq_row(0x11B06E, NATIVE_KIND_RTS, twin, "Obj 0x011B06E", TQ_MASKS_NONE),
    tq_row(0x010174, NATIVE_KIND_PC, ad_seg, "Seg 0x010174 Task0_Main", TQ_MASKS_ALL),
};
// A segment group gives just the first address of its range and the function for it. The range
// starting at 0x0B8404 is what lets GROUP_A hold the row at 0x0B840A.
const tq_seg_group_t SEGS_A[] = {{0x0B8404, seg_twin}};
const tq_seg_group_t SEGS_B[] = {{0x010174, seg_twin}};

// The number after the name is the subsystem under which the group's rows are counted: 6 here and
// 13 for B.
const tq_native_group_t A = {"group_a", 6, GROUP_A, std::size(GROUP_A), SEGS_A, std::size(SEGS_A)};
const tq_native_group_t B = {"group_b", 13, GROUP_B, std::size(GROUP_B), SEGS_B, std::size(SEGS_B)};

// Builds one table from both groups, then looks at the order, at what each row macro filled in, at
// the behaviour of some wrappers and at the counts per subsystem.
TEST(NativeTable, GroupsMergeIntoOneSortedTable) {
    const tq_native_group_t* groups[] = {&A, &B};
    tq_native_table_t t;
    char err[200] = "";
    ASSERT_EQ(tq_native_table_build(groups, 2, &t, err, sizeof err), 0) << err;
    native_regs_t r{};
    // Five rows from A and four from B. Sorted they are 001E76, 010174, 0910CC, 0B7D80, 0B840A,
    // 0CF4B8, 0FFCF4, 11B06E and 16AB58, which is where the fixed indexes below come from.
    ASSERT_EQ(t.rows.size(), 9u);
    // The comparison is strict, so it rules out repeated addresses as well as a wrong order.
    for (size_t i = 1; i < t.rows.size(); i++) EXPECT_LT(t.rows[i - 1].addr, t.rows[i].addr);
    EXPECT_STREQ(t.rows[0].desc, "Kernel 0x001E76 TRAP 1");
    // A trap row is of the kind that sets both PC and SR, yet its masks compare only PC of the
    // two: the SR mask is zero.
    EXPECT_EQ(t.rows[0].kind, NATIVE_KIND_PC_SR);
    EXPECT_EQ(t.rows[0].mask[NATIVE_MASK_PC], 0xFFFFFFFFu);
    EXPECT_EQ(t.rows[0].mask[NATIVE_MASK_SR], 0u);
    EXPECT_EQ(t.rows[1].addr, 0x010174u);
    EXPECT_EQ(t.rows[1].wrapper, ad_seg);
    EXPECT_EQ(t.rows[2].addr, 0x0910CCu);
    EXPECT_EQ(t.rows[2].wrapper, native_0910CC);
    EXPECT_EQ(t.rows[2].kind, NATIVE_KIND_PC);
    // The twin behind this row does nothing, so the PC checked next can only have been set by the
    // wrapper. The twins called in this test ignore their context, which is why null is passed.
    EXPECT_EQ(t.rows[2].wrapper(nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x091150u) << "its listed continuation";
    EXPECT_STREQ(t.rows[3].desc, "Fn 0x0B7D80 auto");
    // Masks are indexed by register number. The argument masks cover D0, D1, A0 and A1, so D1 is
    // compared in full and D2 not at all.
    EXPECT_EQ(t.rows[3].mask[1], 0xFFFFFFFFu);
    EXPECT_EQ(t.rows[3].mask[2], 0u);
    EXPECT_STREQ(t.rows[8].desc, "Fn 0x16AB58 Leaf_16AB58");
    // The generated wrappers keep their family's rules.
    r.a[7] = 0x41E000;
    // The calls share one register set, so their order matters: the trap row must leave A7 at
    // 0x41E000 before the leaf row moves it to 0x41E004.
    EXPECT_EQ(t.rows[0].wrapper(nullptr, &r), 0);
    EXPECT_EQ(r.pc, 0x001F18u);
    EXPECT_EQ(r.a[7], 0x41E000u);
    EXPECT_EQ(t.rows[8].wrapper(nullptr, &r), 0);
    EXPECT_EQ(r.d[0], 9u);
    EXPECT_EQ(r.a[7], 0x41E004u);
    // Segment groups are merged and sorted as well: B was passed second, but its range at 0x010174
    // comes first.
    ASSERT_EQ(t.segs.size(), 2u);
    EXPECT_EQ(t.segs[0].lo, 0x010174u);
    uint32_t counts[TQ_NATIVE_SUBSYSTEMS];
    tq_native_table_counts(&t, counts);
    EXPECT_EQ(counts[6], 5u);
    EXPECT_EQ(counts[13], 4u);
    // A subsystem that no group names gets a count of zero.
    EXPECT_EQ(counts[4], 0u);
}

TEST(NativeTable, MergeNamesBothGroupsOfARepeatedAddress) {
    // The row is valid by itself, so the build can fail only because group A already holds
    // 0x0B7D80.
    const native_entry_t dup[] = {tq_row(0x0B7D80, NATIVE_KIND_RTS, twin, "Fn 0x0B7D80 auto", TQ_MASKS_ARGS)};
    const tq_native_group_t C = {"group_c", 7, dup, 1, nullptr, 0};
    const tq_native_group_t* groups[] = {&A, &C};
    tq_native_table_t t;
    char err[200] = "";
    EXPECT_EQ(tq_native_table_build(groups, 2, &t, err, sizeof err), -1);
    // The message has to carry the address and both group names, since either group may be the one
    // to correct.
    EXPECT_NE(std::string(err).find("0B7D80"), std::string::npos) << err;
    EXPECT_NE(std::string(err).find("group_a"), std::string::npos) << err;
    EXPECT_NE(std::string(err).find("group_c"), std::string::npos) << err;
}

TEST(NativeTable, SegmentRowsNeedARegisteredGroup) {
    // A's range ends at 0x0B9359 and C registers no range, so nothing in this build covers
    // 0x0B935C, although the row's text names a group.
    const native_entry_t rows[] = {TQ_ROW_SEG(0B935C, "0B935A group", TQ_MASKS_REGS_PC)};
    const tq_native_group_t C = {"group_c", 6, rows, 1, nullptr, 0};
    const tq_native_group_t* groups[] = {&A, &C};
    tq_native_table_t t;
    char err[200] = "";
    EXPECT_EQ(tq_native_table_build(groups, 2, &t, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("0B935C lies in no segment group"), std::string::npos) << err;
}

// A group names its range by its first address; the range itself is the listed one.
TEST(NativeTable, SegmentGroupsTakeTheirRangesFromTheOneList) {
    // Three ways to get a range wrong: 0x0B9000 lies inside the range that starts at 0x0B8404 but
    // starts none itself, 0x0B8404 is already registered by A, and 0x13D69A comes without a
    // function.
    const tq_seg_group_t inside[] = {{0x0B9000, seg_twin}};
    const tq_seg_group_t again[] = {{0x0B8404, seg_twin}};
    const tq_seg_group_t no_fn[] = {{0x13D69A, nullptr}};
    const struct {
        const tq_seg_group_t* segs;
        const char* fault;
    } cases[] = {
        {inside, "0B9000 starts no listed range"},
        {again, "0B8404 given twice"},
        {no_fn, "13D69A has no function"},
    };
    for (const auto& c : cases) {
        // C has no rows, so the only thing that can stop the build is its single segment group.
        const tq_native_group_t C = {"group_c", 6, nullptr, 0, c.segs, 1};
        const tq_native_group_t* groups[] = {&A, &C};
        tq_native_table_t t;
        char err[200] = "";
        EXPECT_EQ(tq_native_table_build(groups, 2, &t, err, sizeof err), -1) << c.fault;
        EXPECT_NE(std::string(err).find(c.fault), std::string::npos) << err;
    }
    // Both ends of a listed range reach its function, the next address does not.
    const std::vector<tq_seg_group_t> segs = {{0x0B8404, seg_twin}};
    // The range runs from 0x0B8404 to 0x0B9359 with both ends included; 0x0B935A is already
    // outside.
    EXPECT_NE(seg_group_of(segs, 0x0B8404), nullptr);
    EXPECT_NE(seg_group_of(segs, 0x0B9359), nullptr);
    EXPECT_EQ(seg_group_of(segs, 0x0B935A), nullptr);
    // Being listed is not enough: the lookup gives a group only if the vector passed in holds one
    // for that range.
    EXPECT_EQ(seg_group_of(segs, 0x010200), nullptr) << "a listed range without a function";
}

// Checks rows one at a time against the rules for address, kind, wrapper, description and masks.
// Each faulty row must fail with a message containing the text beside it, so the order in which
// the checker applies its rules matters wherever a row breaks more than one.
TEST(NativeTable, RowRules) {
    native_masks_t wide_sr{};
    // SR has 16 bits, so a mask of 0x10000 selects the first bit beyond it. The case using it is
    // of kind 1, which an auto row may not be either, so the width of the mask has to be checked
    // before the rules of the class.
    wide_sr.m[NATIVE_MASK_SR] = 0x10000;
    struct Case {
        native_entry_t row;
        const char* fault;  // null: the row passes
    };
    // Kinds 0, 1 and 2 are RTS, PC, and PC with SR. Addresses must be even and run from 0x000400
    // to below 0x200000: 0x0003FE and 0x200000 fail. The address in the text must equal the row's
    // address in six upper-case digits after 0x; a seventh leading zero is accepted only for
    // certain Obj rows, such as 0x0179550 but not 0x00FFCF4.
    const Case cases[] = {
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 auto", TQ_MASKS_ARGS), nullptr},
        {tq_row(0x000402, 1, twin, "Fn 0x000402 ramtest", TQ_MASKS_REGS), nullptr},
        {tq_row(0x0C9C6A, 0, twin, "PlayerShot 0x0C9C6A", TQ_MASKS_NONE), nullptr},
        {tq_row(0x179550, 0, twin, "Obj 0x0179550", TQ_MASKS_NONE), nullptr},
        {tq_row(0x000400, 2, twin, "Kernel 0x000400 RTE", TQ_MASKS_ALL), nullptr},
        {tq_row(0x0B7D81, 0, twin, "Fn 0x0B7D81 auto", TQ_MASKS_ARGS), "odd address"},
        {tq_row(0x200000, 0, twin, "Fn 0x200000 auto", TQ_MASKS_ARGS), "out of range"},
        {tq_row(0x0003FE, 0, twin, "Fn 0x0003FE auto", TQ_MASKS_ARGS), "out of range"},
        {tq_row(0x0B7D80, 3, twin, "Fn 0x0B7D80 auto", TQ_MASKS_ARGS), "unknown kind"},
        {tq_row(0x0B7D80, 0, nullptr, "Fn 0x0B7D80 auto", TQ_MASKS_ARGS), "no wrapper"},
        {tq_row(0x0B7D80, 0, twin, nullptr, TQ_MASKS_ARGS), "no description"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D82 auto", TQ_MASKS_ARGS), "differs"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0b7d80 auto", TQ_MASKS_ARGS), "differs"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x1B7D80 auto", TQ_MASKS_ARGS), "differs"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x10B7D80 auto", TQ_MASKS_ARGS), "differs"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0xB7D80 auto", TQ_MASKS_ARGS), "differs"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0B7D80 auto", TQ_MASKS_ARGS), "without 0x"},
        {tq_row(0x0B7D80, 0, twin, "Func 0x0B7D80 auto", TQ_MASKS_ARGS), "unknown class"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80", TQ_MASKS_ARGS), "needs a suffix"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 ", TQ_MASKS_ARGS), "suffix"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 auto\n", TQ_MASKS_ARGS), "control character"},
        {tq_row(0x0FFCF4, 0, twin, "Obj 0x0FFCF4 auto", TQ_MASKS_NONE), "takes no suffix"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 auto", TQ_MASKS_REGS_PC), "RTS"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 auto", tq_masks({NATIVE_MASK_SR})), "RTS"},
        {tq_row(0x0B7D80, 1, twin, "Fn 0x0B7D80 auto", wide_sr), "16 bits"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x00B7D80 auto", TQ_MASKS_ARGS), "differs"},  // seven digits: Obj only
        // Rows listed one by one must match their rule whole.
        {tq_row(0x001E76, 2, twin, "Kernel 0x001E76 TRAP 1", TQ_MASKS_REGS_PC), nullptr},
        {tq_row(0x001E76, 1, twin, "Kernel 0x001E76 TRAP 1", TQ_MASKS_REGS_PC), "kind differs"},
        {tq_row(0x001E76, 2, twin, "Kernel 0x001E76 TRAP 2", TQ_MASKS_REGS_PC), "description differs"},
        {tq_row(0x001E76, 2, twin, "Kernel 0x001E76 TRAP 1", TQ_MASKS_ALL), "masks differ"},
        {tq_row(0x0C77BE, 0, twin, "Fn 0x0C77BE Player_CoinCheckA", TQ_MASKS_D0), "masks differ"},
        {tq_row(0x0B7D74, 0, twin, "Fn 0x0B7D74 auto", TQ_MASKS_ARGS), "kind differs"},  // a fixed continuation
        // Rows that follow their class.
        {tq_row(0x0B7D80, 1, twin, "Fn 0x0B7D80 auto", TQ_MASKS_ARGS), "not of kind 0"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 auto", TQ_MASKS_D0), "D0 D1 A0 A1"},
        {tq_row(0x0B7D80, 0, twin, "Fn 0x0B7D80 Mystery", TQ_MASKS_ARGS), "not listed"},
        {tq_row(0x0FFCF4, 0, twin, "Obj 0x0FFCF4", TQ_MASKS_D0), "with masks"},
        {tq_row(0x0FFCF4, 0, twin, "Obj 0x00FFCF4", TQ_MASKS_NONE), "seven-digit"},
        {tq_row(0x003000, 2, twin, "Kernel 0x003000 TRAP 13", TQ_MASKS_ALL), "not listed"},
        {tq_row(0x0B840A, 1, twin, "Seg 0x0B840A 0B8404 group", TQ_MASKS_REGS_PC), nullptr},
        {tq_row(0x0B8408, 1, twin, "Seg 0x0B8408 seg_0B8404", TQ_MASKS_NONE), nullptr},
        {tq_row(0x010200, 1, twin, "Seg 0x010200 fn_010172", TQ_MASKS_NONE), nullptr},
        {tq_row(0x010200, 1, twin, "Seg 0x010200 Task0_Main", TQ_MASKS_ALL), nullptr},
        {tq_row(0x0B8408, 0, twin, "Seg 0x0B8408 seg_0B8404", TQ_MASKS_NONE), "not of kind 1"},
        {tq_row(0x0B840A, 1, twin, "Seg 0x0B840A 0B8404 group", TQ_MASKS_NONE), "masks differ"},
        {tq_row(0x0B8408, 1, twin, "Seg 0x0B8408 seg_0B8404", TQ_MASKS_REGS_PC), "masks differ"},
        {tq_row(0x0B9400, 1, twin, "Seg 0x0B9400 0B8404 group", TQ_MASKS_REGS_PC), "outside its segment group"},
        {tq_row(0x0B840A, 1, twin, "Seg 0x0B840A 0B8400 group", TQ_MASKS_REGS_PC), "unknown segment group"},
        {tq_row(0x0B840A, 1, twin, "Seg 0x0B840A 0B8404 bunch", TQ_MASKS_REGS_PC), "unknown segment suffix"},
        {tq_row(0x010500, 1, twin, "Seg 0x010500 Task0_Main", TQ_MASKS_ALL), "outside task 0"},
    };
    for (const Case& c : cases) {
        // One case has a null description, so the trace falls back to a fixed text.
        SCOPED_TRACE(c.row.desc ? c.row.desc : "(null)");
        char err[200] = "";
        // A table of one row has no neighbours, so the ordering rules cannot add a fault of their
        // own.
        const int rc = tq_native_table_check(&c.row, 1, err, sizeof err);
        if (!c.fault) {
            EXPECT_EQ(rc, 0) << err;
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_NE(std::string(err).find(c.fault), std::string::npos) << err;
        }
    }
}

TEST(NativeTable, RowsMustAscend) {
    // Three rows serve as two overlapping pairs: the first two share 0x000600 and give the repeat,
    // the last two step down from 0x000600 to 0x000500. Each row is valid by itself.
    const native_entry_t rows[] = {
        tq_row(0x000600, 0, twin, "Fn 0x000600 auto", TQ_MASKS_ARGS),
        tq_row(0x000600, 0, twin, "Fn 0x000600 auto", TQ_MASKS_ARGS),
        tq_row(0x000500, 0, twin, "Fn 0x000500 auto", TQ_MASKS_ARGS),
    };
    char err[200] = "";
    EXPECT_EQ(tq_native_table_check(rows, 2, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("repeated"), std::string::npos) << err;
    // Starting one row later skips the repeated pair, which would otherwise be reported first.
    EXPECT_EQ(tq_native_table_check(rows + 1, 2, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("out of order"), std::string::npos) << err;
}

// The rows listed one by one, tallied against the family counts they come from.
TEST(NativeTable, ListedRulesAddUpToTheFamilies) {
    std::map<std::string, int> by_class;
    int kind2 = 0, regs = 0, regs_pc = 0, all = 0, d0 = 0, leaves = 0, seven_digit = 0;
    // Compares the whole mask array, PC and SR included, so a rule counts towards a mask family
    // only if it matches it exactly.
    auto same = [](const native_masks_t& a, const native_masks_t& b) {
        return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
    };
    for (const tq_row_rule_t& r : tq_native_row_rules()) {
        const std::string d = r.desc;
        // The class is the text before the first space.
        by_class[d.substr(0, d.find(' '))]++;
        // Comparisons add 1 when true and 0 when false, so each of these lines is a counter.
        kind2 += r.kind == NATIVE_KIND_PC_SR;
        regs += same(r.masks, TQ_MASKS_REGS);
        regs_pc += same(r.masks, TQ_MASKS_REGS_PC);
        all += same(r.masks, TQ_MASKS_ALL);
        d0 += same(r.masks, TQ_MASKS_D0);
        leaves += d.find(" Leaf_") != std::string::npos;
        // Thirteen characters are "Obj 0x" and seven digits; the six-digit form has twelve, so it
        // is not counted.
        seven_digit += d.size() == 13 && d.starts_with("Obj 0x0");
        // A row made from the rule passes the whole check.
        const native_entry_t row = tq_row(r.addr, r.kind, twin, r.desc, r.masks);
        char err[200] = "";
        EXPECT_EQ(tq_native_table_check(&row, 1, err, sizeof err), 0) << err;
    }
    EXPECT_EQ(by_class["Kernel"], 19);
    EXPECT_EQ(by_class["Task"], 8);
    // The program table holds 18 rows of this kind too, so none of them escapes the one-by-one
    // list.
    EXPECT_EQ(kind2, 18);
    EXPECT_EQ(regs, 14);       // every D0-D7 A0-A7 row is listed
    EXPECT_EQ(all, 9);         // the other 8 are Task0_Main segment rows
    EXPECT_EQ(regs_pc, 10);    // the other 66 are "group" segment rows
    EXPECT_EQ(d0, 3);
    EXPECT_EQ(leaves, 14);
    EXPECT_EQ(seven_digit, 20);
    for (const char* cls : {"PlayerShot", "Obj_Dying1", "Obj_Dying2", "Obj_Dying3", "ObjScript", "ObjMove", "EnemyBullet"})
        EXPECT_EQ(by_class[cls], 1) << cls;
    EXPECT_EQ(std::size(TQ_FIXED_CONTINUATIONS), 23u);
}

// A row's family as its description and kind show it: object handlers, the
// register-form routines of the "Fn ... auto" kind (or a purpose word), the
// leaves, the adapters of routines with plain arguments (a routine's name),
// and the rest (segments, kernel entries, tasks, fixed continuations).
enum class Family { object, register_form, leaf, named, other };

// Sorts a row by kind first, then by class, then by suffix. The order of the tests decides the
// result, because later tests would also accept rows that earlier ones have taken out.
Family family_of(const native_entry_t& row) {
    const std::string d = row.desc;
    const std::string cls = d.substr(0, d.find(' '));
    // Finds the second space, behind which the suffix starts: in "Fn 0x0B7D80 auto" that leaves
    // "auto". An object row such as "Obj 0x0FFCF4" has no second space and gets an empty suffix.
    const size_t suffix_at = d.find(' ', d.find(' ') + 1);
    const std::string suffix = suffix_at == std::string::npos ? "" : d.substr(suffix_at + 1);
    // The kind comes before the class so that Fn rows which continue at an address of their own,
    // such as fixed continuations, are not taken for register-form routines.
    if (row.kind != NATIVE_KIND_RTS) return Family::other;
    for (const char* c : {"Obj", "PlayerShot", "Obj_Dying1", "Obj_Dying2", "Obj_Dying3", "ObjScript", "ObjMove", "EnemyBullet"})
        if (cls == c) return Family::object;
    // What is left here besides Fn are RTS rows of classes such as tasks and kernel entries.
    if (cls != "Fn") return Family::other;
    // Must precede the routine name test: "Leaf_16AB58" starts with a capital and has no space, so
    // it would count as named.
    if (suffix.starts_with("Leaf_")) return Family::leaf;
    // Purpose words are lower case or more than one word; routine names are neither.
    const bool routine_name = std::isupper(static_cast<unsigned char>(suffix[0])) && suffix.find(' ') == std::string::npos;
    return routine_name ? Family::named : Family::register_form;
}

// The table the program runs with: every group of every subsystem is in it,
// so a group left out of the list of groups shows in its subsystem's figures.
TEST(NativeTable, ProgramTableHoldsEverySubsystemsRowsAndTheFamilyTotals) {
    const tq_native_table_t* t = tq_native_program_table();
    // Without a table the rest would dereference null, so the test stops here and prints the
    // reason the build gave.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    EXPECT_EQ(vq_native_table_fault(), nullptr);
    char err[200] = "";
    EXPECT_EQ(tq_native_table_check(t->rows.data(), t->rows.size(), err, sizeof err), 0) << err;
    EXPECT_EQ(t->rows.size(), 2583u);
    EXPECT_EQ(TQ_NATIVE_FULL_COUNT, 2583u);

    struct Subsystem {
        uint32_t n, rows, register_form, object;
    };
    // The columns are the subsystem, its rows, its register-form rows and its object rows. The
    // last two need not add up to the second: subsystem 4 has 195 rows, 86 and 21 of them in those
    // families, which leaves 88 in the others.
    constexpr Subsystem subsystems[] = {
        {4, 195, 86, 21},   {5, 252, 73, 163},  {6, 418, 133, 188}, {7, 163, 66, 97},   {8, 234, 53, 181},
        {9, 269, 95, 174},  {10, 372, 221, 151}, {11, 217, 152, 65}, {12, 380, 164, 215}, {13, 83, 39, 0},
    };
    uint32_t counts[TQ_NATIVE_SUBSYSTEMS];
    tq_native_table_counts(t, counts);
    uint32_t register_form[TQ_NATIVE_SUBSYSTEMS] = {}, object[TQ_NATIVE_SUBSYSTEMS] = {};
    std::map<Family, int> families;
    std::map<std::string, int> classes;
    std::map<uint32_t, int> kinds;
    std::map<std::vector<uint32_t>, int> masks;
    int auto_rows = 0, segment_rows = 0, group_form = 0, seg_form = 0;
    for (size_t i = 0; i < t->rows.size(); i++) {
        const native_entry_t& row = t->rows[i];
        const Family f = family_of(row);
        families[f]++;
        // The subsystem list runs parallel to the rows, so the same index must be used for both.
        register_form[t->subsystem[i]] += f == Family::register_form;
        object[t->subsystem[i]] += f == Family::object;
        const std::string d = row.desc;
        classes[d.substr(0, d.find(' '))]++;
        // Goes by the text alone, while family_of also looks at the kind and accepts purpose
        // words. That is why 1087 auto rows and 1082 register-form rows can both be right.
        auto_rows += d.starts_with("Fn ") && d.ends_with(" auto");
        // Segment rows are recognised by their wrapper here, not by their class: 136 use ad_seg
        // while 138 are of class Seg, so at least two Seg rows go through another wrapper.
        segment_rows += row.wrapper == ad_seg;
        group_form += row.wrapper == ad_seg && d.ends_with(" group");
        seg_form += row.wrapper == ad_seg && d.find(" seg_") != std::string::npos;
        kinds[row.kind]++;
        // The mask array is copied into a vector because a map key needs copying and ordering.
        masks[std::vector<uint32_t>(std::begin(row.mask), std::end(row.mask))]++;
    }
    uint32_t listed = 0;
    for (const Subsystem& s : subsystems) {
        SCOPED_TRACE("subsystem " + std::to_string(s.n));
        EXPECT_EQ(counts[s.n], s.rows);
        // The figures published for a full table must agree with both the built table and the list
        // above.
        EXPECT_EQ(TQ_NATIVE_FULL_ROWS[s.n], s.rows);
        EXPECT_EQ(register_form[s.n], s.register_form);
        EXPECT_EQ(object[s.n], s.object);
        listed += s.rows;
    }
    // The ten subsystem figures add up to the size of the whole table, so no row is left for any
    // other subsystem.
    EXPECT_EQ(listed, 2583u) << "no row outside subsystems 4 to 13";

    EXPECT_EQ(families[Family::register_form], 1082);
    EXPECT_EQ(families[Family::object], 1255);
    EXPECT_EQ(families[Family::leaf], 14);
    EXPECT_EQ(families[Family::named], 35 + 11);
    EXPECT_EQ(segment_rows, 136);
    EXPECT_EQ(classes, (std::map<std::string, int>{{"Obj", 1248}, {"Fn", 1163}, {"Seg", 138}, {"Kernel", 19}, {"Task", 8},
                                                   {"PlayerShot", 1}, {"Obj_Dying1", 1}, {"Obj_Dying2", 1}, {"Obj_Dying3", 1},
                                                   {"ObjScript", 1}, {"ObjMove", 1}, {"EnemyBullet", 1}}));
    EXPECT_EQ(auto_rows, 1087);
    // The three kinds together make 2399 + 166 + 18 = 2583, the whole table.
    EXPECT_EQ(kinds, (std::map<uint32_t, int>{{NATIVE_KIND_RTS, 2399}, {NATIVE_KIND_PC, 166}, {NATIVE_KIND_PC_SR, 18}}));
    // Turns a mask set into the same vector form as the keys counted above.
    auto set = [](const native_masks_t& m) { return std::vector<uint32_t>(std::begin(m.m), std::end(m.m)); };
    // Two rows have masks of their own: one compares only the low byte of D0, the other the low
    // word of D1 and the whole of A1.
    native_masks_t d0_byte{}, d1_word_a1{};
    d0_byte.m[0] = 0xFF;
    d1_word_a1.m[1] = 0xFFFF;
    d1_word_a1.m[NATIVE_MASK_A0 + 1] = 0xFFFFFFFF;
    // Segment rows name their group in one of two forms: "<group> group",
    // comparing D0-D7 A0-A7 PC, or "seg_<group>", comparing nothing. The
    // per-group lists of the title flow, the title background and the service
    // pages are what the table follows, 66 and 53 rows; a summary over all
    // rows has those two figures the other way round (1,384 rows without masks
    // and 63 with D0-D7 A0-A7 PC), thirteen rows apart.
    EXPECT_EQ(group_form, 66);
    EXPECT_EQ(seg_form, 53);
    EXPECT_EQ(masks, (std::map<std::vector<uint32_t>, int>{{set(TQ_MASKS_NONE), 1371},
                                                          {set(TQ_MASKS_ARGS), 1100},
                                                          {set(TQ_MASKS_REGS_PC), 76},
                                                          {set(TQ_MASKS_ALL), 17},
                                                          {set(TQ_MASKS_REGS), 14},
                                                          {set(TQ_MASKS_D0), 3},
                                                          {set(d0_byte), 1},
                                                          {set(d1_word_a1), 1}}));
    // The enemy and boss subsystems each own a range of the game's code: a
    // group filed under a neighbouring subsystem shows here.
    struct Range {
        uint32_t subsystem, first, last;
    };
    // Both ends belong to the range and are the addresses of rows that may be filed there.
    // Subsystems 4, 5, 6 and 13 have no entry, so their rows are not checked for place.
    constexpr Range ranges[] = {{7, 0x0D0C7A, 0x0E4F0A},  {8, 0x0E5372, 0x0FFCF4},  {9, 0x1000DE, 0x117980},
                                {10, 0x11AEBE, 0x12C31E}, {11, 0x12CB72, 0x13C9F8}, {12, 0x17933A, 0x19F1A2}};
    for (size_t i = 0; i < t->rows.size(); i++)
        for (const Range& r : ranges)
            if (t->subsystem[i] == r.subsystem) {
                EXPECT_TRUE(t->rows[i].addr >= r.first && t->rows[i].addr <= r.last)
                    << t->rows[i].desc << " filed under subsystem " << r.subsystem;
            }
    // The inline random step is the runtime's own row.
    const auto rng = std::find_if(t->rows.begin(), t->rows.end(), [](const native_entry_t& e) { return e.addr == 0x001D8A; });
    // The iterator is dereferenced next, which is only allowed once the row is known to exist.
    ASSERT_NE(rng, t->rows.end());
    EXPECT_EQ(rng->wrapper, rts_native_001D8A);
    EXPECT_STREQ(rng->desc, "Fn 0x001D8A Rng_Next");
}

}  // namespace
