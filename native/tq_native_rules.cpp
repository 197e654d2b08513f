/*
 * Judges whether a native table row has the kind, description and comparison masks it must have. A
 * row whose address is in the sorted RULES table must match that entry exactly; any other row is
 * judged by the class word that opens its description, and segment rows also by the address range
 * their suffix names. Faults come back as constant strings, with null for a good row, so the table
 * check can put the row's address in front of them. Nothing here is changed at run time.
 */
#include "native/tq_native_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Short names that keep the RULES lines readable. The fault texts below call RTS kind 0 and PC
// kind 1.
constexpr uint32_t RTS = NATIVE_KIND_RTS, PC = NATIVE_KIND_PC, PC_SR = NATIVE_KIND_PC_SR;

// For a routine whose result is only the low byte of D0: with mask 0xFF, a difference in the upper
// 24 bits of the register does not count.
constexpr native_masks_t masks_d0_byte() {
    native_masks_t m{};
    m.m[0] = 0xFF;
    return m;
}
// Covers the low word of D1 and the whole of A1. Address registers follow the data registers in
// the mask array, so A1 is one past NATIVE_MASK_A0.
constexpr native_masks_t masks_d1_word_a1() {
    native_masks_t m{};
    m.m[1] = 0xFFFF;
    m.m[NATIVE_MASK_A0 + 1] = 0xFFFFFFFF;
    return m;
}

// Plain copies of the shared mask sets under short names; seg_fault also takes the addresses of
// some of them.
constexpr native_masks_t NONE = TQ_MASKS_NONE, ARGS = TQ_MASKS_ARGS, REGS = TQ_MASKS_REGS,
                         REGS_PC = TQ_MASKS_REGS_PC, ALL = TQ_MASKS_ALL, D0 = TQ_MASKS_D0;

// Sorted by address.
constexpr tq_row_rule_t RULES[] = {
    {0x000400, PC_SR, "Kernel 0x000400 RTE", ALL},
    {0x000402, PC, "Fn 0x000402 ramtest", REGS},
    {0x000BF6, RTS, "Fn 0x000BF6 Sound_PushCmd", NONE},
    {0x00117E, RTS, "Fn 0x00117E Sprite_ClearAll", NONE},
    {0x001232, RTS, "Fn 0x001232 Video_SetSpriteScroll", NONE},
    {0x001282, RTS, "Fn 0x001282 Obj_DrawSprite", NONE},
    {0x001410, RTS, "Fn 0x001410 Obj_DrawSpriteSub", NONE},
    {0x001660, RTS, "Fn 0x001660 Pal_QueueUpload", NONE},
    {0x001A34, PC_SR, "Kernel 0x001A34 IRQ2 VBlank", REGS_PC},
    {0x001A54, PC_SR, "Kernel 0x001A54 IRQ3", REGS_PC},
    {0x001A66, PC_SR, "Kernel 0x001A66 IRQ1", NONE},
    {0x001A6C, PC_SR, "Kernel 0x001A6C IRQ5", ALL},
    {0x001C90, RTS, "Fn 0x001C90 Video_UploadScroll_Regs", NONE},
    {0x001D8A, RTS, "Fn 0x001D8A Rng_Next", NONE},
    {0x001E0E, PC_SR, "Kernel 0x001E0E TRAP 2", REGS_PC},
    {0x001E48, PC_SR, "Kernel 0x001E48 TRAP 3", REGS_PC},
    {0x001E76, PC_SR, "Kernel 0x001E76 TRAP 1", REGS_PC},
    {0x001F30, PC_SR, "Kernel 0x001F30 TRAP 4", REGS_PC},
    {0x001F62, PC, "Fn 0x001F62 yield", REGS},
    {0x001F78, PC_SR, "Kernel 0x001F78 TRAP 5", REGS_PC},
    {0x001FAC, PC_SR, "Kernel 0x001FAC TRAP 7", ALL},
    {0x001FE8, PC_SR, "Kernel 0x001FE8 TRAP 6 RTE", ALL},
    {0x00205C, PC_SR, "Kernel 0x00205C TRAP 8", ALL},
    {0x0020C8, PC_SR, "Kernel 0x0020C8 TRAP 9", ALL},
    {0x002156, PC_SR, "Kernel 0x002156 TRAP 10", ALL},
    {0x0021BE, PC_SR, "Kernel 0x0021BE TRAP 11", ALL},
    {0x00220E, PC_SR, "Kernel 0x00220E TRAP 12", ALL},
    {0x00222E, PC_SR, "Kernel 0x00222E preempt Z01", REGS_PC},
    {0x002274, PC, "Kernel 0x002274 scheduler", REGS_PC},
    {0x0038B2, PC, "Task 0x0038B2 Slot15 daemon loop", REGS_PC},
    {0x003912, RTS, "Task 0x003912 Slot15 init", NONE},
    {0x0039D8, RTS, "Fn 0x0039D8 Sound_PlayCmd", NONE},
    {0x003CE0, RTS, "Fn 0x003CE0 volume cmd", ARGS},
    {0x00466E, RTS, "Fn 0x00466E EEPROM read", REGS},
    {0x0046C0, RTS, "Fn 0x0046C0 EEPROM write", REGS},
    {0x004C42, RTS, "Fn 0x004C42 high-score restore", REGS},
    {0x004D06, RTS, "Fn 0x004D06 settings reload", REGS},
    {0x005080, RTS, "Fn 0x005080 settings defaults", REGS},
    {0x00509A, RTS, "Fn 0x00509A high-score defaults", REGS},
    {0x0053B2, RTS, "Fn 0x0053B2 Gfx_DrawCompressedTilemap", NONE},
    {0x0055C8, RTS, "Fn 0x0055C8 Gfx_DrawTilemapBlock", NONE},
    {0x005666, RTS, "Fn 0x005666 Text_DrawString", D0},
    {0x00571A, RTS, "Fn 0x00571A Gfx_DrawDecimal", NONE},
    {0x005880, RTS, "Fn 0x005880 Gfx_ClearTextLayer", NONE},
    {0x0058AE, RTS, "Fn 0x0058AE Gfx_ClearPf3", NONE},
    {0x005956, RTS, "Fn 0x005956 Gfx_ClearPf1AndLineRam", NONE},
    {0x005A12, RTS, "Fn 0x005A12 Gfx_ClearAllLayers", NONE},
    {0x005A86, RTS, "Fn 0x005A86 Gfx_UploadTextTiles", NONE},
    {0x005B0C, RTS, "Fn 0x005B0C Gfx_InitLineRam_Regs", NONE},
    {0x005C62, RTS, "Fn 0x005C62 auto", REGS},
    {0x006020, PC, "Seg 0x006020 formatter tail", NONE},
    {0x010000, PC, "Fn 0x010000 init", REGS},
    {0x01010A, PC, "Fn 0x01010A halt", REGS},
    {0x01014E, PC, "Fn 0x01014E reset", REGS},
    {0x010352, RTS, "Fn 0x010352 Kernel_CreditLine", NONE},
    {0x010420, RTS, "Fn 0x010420 Kernel_CoinStart", NONE},
    {0x010516, RTS, "Task 0x010516 Group11 init", NONE},
    {0x01057C, RTS, "Fn 0x01057C Obj_Spawn", D0},
    {0x0105EC, RTS, "Fn 0x0105EC Obj_Free", NONE},
    {0x0910CC, PC, "Fn 0x0910CC auto", ARGS},
    {0x0AC8E4, PC, "Fn 0x0AC8E4 auto", ARGS},
    {0x0B7506, PC, "Fn 0x0B7506 auto", ARGS},
    {0x0B760C, PC, "Fn 0x0B760C auto", ARGS},
    {0x0B7B28, RTS, "Fn 0x0B7B28 palette", ARGS},
    {0x0B7B52, PC, "Fn 0x0B7B52 auto", ARGS},
    {0x0B7D74, PC, "Fn 0x0B7D74 auto", ARGS},
    {0x0B80A4, PC, "Fn 0x0B80A4 auto", ARGS},
    {0x0C63E8, PC, "Task 0x0C63E8 Collision init", NONE},
    {0x0C63F2, PC, "Task 0x0C63F2 Collision loop", NONE},
    {0x0C660A, RTS, "Fn 0x0C660A Leaf_0C660A", ARGS},
    {0x0C691A, RTS, "Fn 0x0C691A Player_MoveAndBounds", NONE},
    {0x0C6A64, PC, "Fn 0x0C6A64 auto", ARGS},
    {0x0C6B36, RTS, "Fn 0x0C6B36 Player_SceneInit", NONE},
    {0x0C6CE6, RTS, "Fn 0x0C6CE6 Player_ArmRespawn", NONE},
    {0x0C6D0E, RTS, "Fn 0x0C6D0E Player_Respawn", NONE},
    {0x0C6DEC, RTS, "Fn 0x0C6DEC Player_ShotPoolReset", NONE},
    {0x0C6E10, RTS, "Fn 0x0C6E10 Player_PickActive", NONE},
    {0x0C77BE, RTS, "Fn 0x0C77BE Player_CoinCheckA", masks_d0_byte()},
    {0x0C8488, RTS, "Fn 0x0C8488 Player_HudRow1", NONE},
    {0x0C87F8, RTS, "Fn 0x0C87F8 Player_HudRow2", NONE},
    {0x0C9C6A, RTS, "PlayerShot 0x0C9C6A", NONE},
    {0x0CBEEA, RTS, "Fn 0x0CBEEA Obj_CBEEA", NONE},
    {0x0CC50C, RTS, "Fn 0x0CC50C noirq", ARGS},
    {0x0CEC40, RTS, "Fn 0x0CEC40 Leaf_0CEC40", ARGS},
    {0x0CEE7C, RTS, "Obj_Dying1 0x0CEE7C", NONE},
    {0x0CEE84, RTS, "Obj_Dying2 0x0CEE84", NONE},
    {0x0CEE8C, RTS, "Obj_Dying3 0x0CEE8C", NONE},
    {0x0CF1E4, RTS, "ObjScript 0x0CF1E4", NONE},
    {0x0CF4B8, RTS, "ObjMove 0x0CF4B8", NONE},
    {0x0D5B70, RTS, "Fn 0x0D5B70 Obj_0D5B70_Step", NONE},
    {0x0D5E56, RTS, "Fn 0x0D5E56 Obj_0D5E56_AI", NONE},
    {0x102FE6, RTS, "EnemyBullet 0x102FE6", NONE},
    {0x10C2F4, RTS, "Fn 0x10C2F4 auto", NONE},
    {0x11B06E, RTS, "Obj 0x011B06E", NONE},
    {0x11B09A, RTS, "Obj 0x011B09A", NONE},
    {0x11B262, RTS, "Obj 0x011B262", NONE},
    {0x11B288, RTS, "Obj 0x011B288", NONE},
    {0x11B2CA, RTS, "Obj 0x011B2CA", NONE},
    {0x11BC6E, RTS, "Fn 0x11BC6E Obj_11BC6E_Wave", D0},
    {0x12B236, RTS, "Fn 0x12B236 auto", NONE},
    {0x12B624, RTS, "Fn 0x12B624 auto", NONE},
    {0x13CAAE, RTS, "Fn 0x13CAAE Leaf_13CAAE", ARGS},
    {0x13D11E, RTS, "Fn 0x13D11E Stage_DrawBanner13D11E", NONE},
    {0x13D638, RTS, "Fn 0x13D638 Hiscore_Insert", masks_d1_word_a1()},
    {0x13D7A0, RTS, "Fn 0x13D7A0 Stage_NameEntry13D7A0", NONE},
    {0x13D94C, RTS, "Fn 0x13D94C Stage_DrawHighScores13D94C", NONE},
    {0x13E994, RTS, "Fn 0x13E994 Leaf_13E994", ARGS},
    {0x13E9B0, RTS, "Fn 0x13E9B0 Leaf_13E9B0", ARGS},
    {0x13F2B6, PC, "Fn 0x13F2B6 auto", ARGS},
    {0x13F2C6, PC, "Task 0x13F2C6 Timeline init", NONE},
    {0x13F2CC, PC, "Task 0x13F2CC Timeline loop", NONE},
    {0x13F2D4, PC, "Seg 0x13F2D4 StageTimeline_Step", NONE},
    {0x13F436, PC, "Fn 0x13F436 auto", ARGS},
    {0x1439BC, PC, "Fn 0x1439BC auto", ARGS},
    {0x144894, PC, "Fn 0x144894 auto", ARGS},
    {0x144BB6, PC, "Task 0x144BB6 StageBg_Step", NONE},
    {0x146006, RTS, "Fn 0x146006 Stage_Fade146006", NONE},
    {0x16A2F6, RTS, "Fn 0x16A2F6 Leaf_16A2F6", ARGS},
    {0x16A3E0, RTS, "Fn 0x16A3E0 StageScroll_Step", NONE},
    {0x16AB58, RTS, "Fn 0x16AB58 Leaf_16AB58", ARGS},
    {0x16AB5C, RTS, "Fn 0x16AB5C Leaf_16AB5C", ARGS},
    {0x16AB62, RTS, "Fn 0x16AB62 Leaf_16AB62", ARGS},
    {0x16AB6A, RTS, "Fn 0x16AB6A Leaf_16AB6A", ARGS},
    {0x176390, RTS, "Fn 0x176390 LineFx_176390", NONE},
    {0x1766B6, RTS, "Fn 0x1766B6 Leaf_1766B6", ARGS},
    {0x1766BE, RTS, "Fn 0x1766BE Leaf_1766BE", ARGS},
    {0x1766DA, RTS, "Fn 0x1766DA Leaf_1766DA", ARGS},
    {0x1766EE, RTS, "Fn 0x1766EE Leaf_1766EE", ARGS},
    {0x1781F6, PC, "Fn 0x1781F6 auto", ARGS},
    {0x1783A8, PC, "Fn 0x1783A8 auto", ARGS},
    {0x179550, RTS, "Obj 0x0179550", NONE},
    {0x17955E, RTS, "Obj 0x017955E", NONE},
    {0x179572, RTS, "Obj 0x0179572", NONE},
    {0x1795A4, RTS, "Obj 0x01795A4", NONE},
    {0x1795CA, RTS, "Obj 0x01795CA", NONE},
    {0x1795F6, RTS, "Obj 0x01795F6", NONE},
    {0x179600, RTS, "Obj 0x0179600", NONE},
    {0x17960A, RTS, "Obj 0x017960A", NONE},
    {0x179614, RTS, "Obj 0x0179614", NONE},
    {0x17961E, RTS, "Obj 0x017961E", NONE},
    {0x179628, RTS, "Obj 0x0179628", NONE},
    {0x179632, RTS, "Obj 0x0179632", NONE},
    {0x17963C, RTS, "Obj 0x017963C", NONE},
    {0x179646, RTS, "Obj 0x0179646", NONE},
    {0x179650, RTS, "Obj 0x0179650", NONE},
    {0x181914, RTS, "Fn 0x181914 Fn_181914", NONE},
    {0x18BF46, RTS, "Fn 0x18BF46 Obj_18BF46_Step", NONE},
    {0x1A0086, RTS, "Fn 0x1A0086 Fn_1A0086", NONE},
    {0x1A043C, PC, "Fn 0x1A043C yield", REGS},
    {0x1A095E, PC, "Fn 0x1A095E yield", REGS},
};

// Compares each address with the one before it. The test is strict, so two rules for one address
// are refused as well as a wrong order.
constexpr bool rules_sorted() {
    for (size_t i = 1; i < std::size(RULES); i++)
        if (RULES[i - 1].addr >= RULES[i].addr) return false;
    return true;
}
// tq_native_row_rule finds its entry by bisection, which would miss rules in an unsorted list
// without any sign. A misplaced new line therefore stops the build.
static_assert(rules_sorted(), "listed rows must stay sorted by address");

// The masks must be identical, not merely sufficient: a row that compares more than its rule asks
// for is a fault too.
bool masks_equal(const native_entry_t& row, const native_masks_t& m) {
    return std::equal(std::begin(row.mask), std::end(row.mask), std::begin(m.m));
}

// Both ends belong to the range. 0x0B9359 is still in the range from 0x0B8404, while 0x0B935A
// starts the next one.
bool in(const tq_seg_range_t& g, uint32_t addr) { return addr >= g.lo && addr <= g.hi; }

// "<G> group" and "seg_<G>": the segment range by its first address, which must cover the row.
const char* seg_group_fault(std::string_view g, uint32_t addr) {
    for (const tq_seg_range_t& s : TQ_SEG_RANGES) {
        // Task 0's rows carry the task's name in their suffix, so its range cannot be named by
        // address; "010174 group" ends up as an unknown group.
        if (s.lo == TQ_SEG_TASK0.lo) continue;
        char name[8];
        // Six digits and the terminator fit in the eight bytes, as the listed ranges start below
        // 0x1000000. The digits are upper case, so a suffix in lower case does not match.
        std::snprintf(name, sizeof name, "%06X", unsigned(s.lo));
        // Once the name matches, the answer is final. "0B8404 group" on a row at 0x0B9000 passes,
        // but on a row at 0x0B9400 it is a fault, though that address lies in the next listed
        // range.
        if (g == name) return in(s, addr) ? nullptr : "resume point outside its segment group";
    }
    return "unknown segment group";
}

// The suffix decides two things: which range must hold the row, and which masks it must carry.
// Each accepted form sets `want`, and any other form returns early, so `want` is not null at the
// final comparison.
const char* seg_fault(const native_entry_t& row, std::string_view suffix) {
    if (row.kind != NATIVE_KIND_PC) return "segment row not of kind 1";
    const native_masks_t* want = nullptr;
    const char* fault = nullptr;
    // Six digits and " group" make 12 characters. The length test also guarantees that the first
    // six characters can be cut off as the range name.
    if (suffix.size() == 12 && suffix.ends_with(" group")) {
        fault = seg_group_fault(suffix.substr(0, 6), row.addr);
        // This form compares all data and address registers and the PC, but not SR.
        want = &REGS_PC;
    } else if (suffix.size() == 10 && suffix.starts_with("seg_")) {
        // "seg_" and six digits make 10 characters; the digits start at position 4. Rows of this
        // form compare nothing.
        fault = seg_group_fault(suffix.substr(4), row.addr);
        want = &NONE;
    } else if (suffix == "fn_010172" || suffix == "Task0_Main") {
        // Both task 0 suffixes share one range and differ in their masks: Task0_Main compares
        // everything including SR, fn_010172 nothing.
        fault = in(TQ_SEG_TASK0, row.addr) ? nullptr : "resume point outside task 0";
        want = suffix == "Task0_Main" ? &ALL : &NONE;
    } else {
        return "unknown segment suffix";
    }
    // A wrong range is reported before wrong masks, since the suffix that selected the masks is
    // then itself in doubt.
    if (fault) return fault;
    return masks_equal(row, *want) ? nullptr : "masks differ from the segment form's";
}

}  // namespace

// The span refers to the constant array itself, so it stays valid for the whole run and needs no
// copy.
std::span<const tq_row_rule_t> tq_native_row_rules() { return RULES; }

// Null is an ordinary answer here: it sends the caller on to the class rules.
const tq_row_rule_t* tq_native_row_rule(uint32_t addr) {
    // Finds the first rule whose address is not below addr. For 0x001D8C that is the rule at
    // 0x001E0E.
    auto it = std::lower_bound(std::begin(RULES), std::end(RULES), addr,
                               [](const tq_row_rule_t& r, uint32_t a) { return r.addr < a; });
    // The end must be tested before the address is read, because an address above the last rule
    // gives the end iterator. A neighbour such as 0x001E0E for 0x001D8C is no match and gives
    // null.
    return it != std::end(RULES) && it->addr == addr ? it : nullptr;
}

// The row's description must not be null, as it is compared and cut up without a test; row_fault
// checks it before calling here.
const char* tq_native_rule_fault(const native_entry_t& row) {
    // A listed rule replaces the class rules altogether. The row at 0x005C62 is an "auto" Fn and
    // would need the D0 D1 A0 A1 masks by class, but its rule asks for all data and address
    // registers and that alone counts.
    if (const tq_row_rule_t* rule = tq_native_row_rule(row.addr)) {
        if (row.kind != rule->kind) return "kind differs from its listed rule";
        // The whole text counts, including blanks and the number of address digits, so rewording a
        // listed row means changing its rule as well.
        if (std::strcmp(row.desc, rule->desc) != 0) return "description differs from its listed rule";
        return masks_equal(row, rule->masks) ? nullptr : "masks differ from its listed rule";
    }
    const std::string_view d = row.desc;
    // Without a blank the whole text becomes the class word, and the row falls through to the last
    // fault.
    const std::string_view cls = d.substr(0, d.find(' '));
    // The class word, " 0x", six digits and a blank come before the suffix.
    const size_t at = cls.size() + 10;
    // For "Fn 0x0C5000 auto" the class word has 2 characters, so the suffix starts at 12. A
    // description that ends with its address, as Obj rows do, gives an empty suffix instead of a
    // cut past the end.
    const std::string_view suffix = d.size() > at ? d.substr(at) : std::string_view{};
    if (cls == "Fn") {
        // Naming a routine takes it out of the class: a suffix such as "Leaf_0C660A" is accepted
        // only with an entry in RULES.
        if (suffix != "auto") return "named Fn row that is not listed";
        if (row.kind != NATIVE_KIND_RTS) return "Fn auto row not of kind 0";
        return masks_equal(row, ARGS) ? nullptr : "Fn auto row without the D0 D1 A0 A1 masks";
    }
    if (cls == "Obj") {
        // "Obj 0x" and six digits are 12 characters. The form with an extra leading zero has 13
        // and passes only where RULES lists it.
        if (d.size() != 12) return "seven-digit Obj row that is not listed";
        if (row.kind != NATIVE_KIND_RTS) return "Obj row not of kind 0";
        return masks_equal(row, NONE) ? nullptr : "Obj row with masks";
    }
    // Segment rows that are listed, such as 0x006020 and 0x13F2D4, were settled above and do not
    // reach this call.
    if (cls == "Seg") return seg_fault(row, suffix);
    // Kernel, Task, PlayerShot and the other special classes have no common form, so each of their
    // rows needs its own rule.
    return "row of its class that is not listed";
}
