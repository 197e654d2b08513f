#pragma once
// Builders for the tests of the scripted bosses: their shared block in work
// RAM (script_boss_state_t, 0x40CB00-0x40CBC3) by field name, and list
// scripts written into ROM entry by entry.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "tests/support/game_records.h"
#include "tests/support/hand_machine.h"

namespace tq_test {

inline constexpr uint32_t SCRIPT_BOSS_BLOCK_SIZE = 0xC4;

// The block as a record; 16.16 values as s32 longs.
struct ScriptBossBlock : RecordBytes<SCRIPT_BOSS_BLOCK_SIZE> {
    using Self = ScriptBossBlock;
    TQ_RECORD_FIELD(prev_anchor_x, int16_t, 0x04)
    TQ_RECORD_FIELD(saved_anchor_y, int16_t, 0x08)
    TQ_RECORD_FIELD(hp, int32_t, 0x0C)
    TQ_RECORD_FIELD(hp_mark_a, int32_t, 0x10)
    TQ_RECORD_FIELD(hp_mark_b, int32_t, 0x14)
    TQ_RECORD_FIELD(hp_step, int32_t, 0x18)
    TQ_RECORD_FIELD(last_hitter, uint32_t, 0x1C)
    TQ_RECORD_FIELD(last_hit_kind, uint16_t, 0x20)
    TQ_RECORD_FIELD(attack_gate, int16_t, 0x22)
    TQ_RECORD_FIELD(death_pieces, int16_t, 0x24)
    TQ_RECORD_FIELD(flags, uint8_t, 0x26)
    TQ_RECORD_FIELD(flags_ext, uint8_t, 0x27)
    TQ_RECORD_FIELD(flash_colour, uint8_t, 0x28)
    TQ_RECORD_FIELD(alt_colour, uint8_t, 0x29)
    TQ_RECORD_FIELD(pct_shot1, uint16_t, 0x2A)
    TQ_RECORD_FIELD(pct_shot2, uint16_t, 0x2C)
    TQ_RECORD_FIELD(pct_contact, uint16_t, 0x2E)
    TQ_RECORD_FIELD(burst_param, uint16_t, 0x30)
    TQ_RECORD_FIELD(clear_param, uint16_t, 0x32)
    TQ_RECORD_FIELD(body_colour, uint8_t, 0x36)
    TQ_RECORD_FIELD(phase, int16_t, 0x38)
    TQ_RECORD_FIELD(attack_bits, uint8_t, 0x3A)
    TQ_RECORD_FIELD(ctl_bits, uint8_t, 0x3B)
    TQ_RECORD_FIELD(rng2_seed, uint32_t, 0x3C)
    TQ_RECORD_FIELD(event_req, int16_t, 0x72)
    TQ_RECORD_FIELD(core_part, uint32_t, 0x74)
    TQ_RECORD_FIELD(move_bits, uint8_t, 0x7C)
    // Words of the two-form boss.
    TQ_RECORD_FIELD(tf_body_angle, uint16_t, 0x4E)
    TQ_RECORD_FIELD(tf_fire_word, uint16_t, 0x52)
    TQ_RECORD_FIELD(tf_fire_index, uint16_t, 0x54)
    TQ_RECORD_FIELD(tf_part_cb56, uint32_t, 0x56)
    TQ_RECORD_FIELD(tf_part_cb5a, uint32_t, 0x5A)
    TQ_RECORD_FIELD(tf_part_cb5e, uint32_t, 0x5E)
    TQ_RECORD_FIELD(tf_part_cb62, uint32_t, 0x62)
    TQ_RECORD_FIELD(tf_part_cb66, uint32_t, 0x66)
    TQ_RECORD_FIELD(tf_part_frame, uint32_t, 0x6A)
    TQ_RECORD_FIELD(tf_part_y, int16_t, 0x70)

    // What the boss start's reset leaves: marks and hit points 1.0, flash
    // colour 2, alternate colour 0, every damage percentage 100, the words
    // and the long it clears 0. The bytes it does not write keep the fill, and
    // the ranged seed (the main seed copied) is the test's to set.
    static ScriptBossBlock after_reset() {
        ScriptBossBlock k;
        for (uint32_t w : {0x02u, 0x20u, 0x22u, 0x24u, 0x26u, 0x34u, 0x36u, 0x38u, 0x3Au}) k.put<uint16_t>(w, 0);
        for (uint32_t w = 0x44; w < 0x52; w += 2) k.put<uint16_t>(w, 0);
        return k.last_hitter(0)
            .hp(0x10000)
            .hp_mark_a(0x10000)
            .hp_mark_b(0x10000)
            .flash_colour(2)
            .alt_colour(0)
            .pct_shot1(100)
            .pct_shot2(100)
            .pct_contact(100);
    }
    // A block whose bytes the test does not set are 0.
    static ScriptBossBlock zeroed() {
        ScriptBossBlock k;
        k.zero();
        return k;
    }
    void place(const HandMachine& hm) const { write(hm, SB_BLOCK); }
    static ScriptBossBlock at(const HandMachine& hm) {
        ScriptBossBlock b;
        b.load(hm, SB_BLOCK);
        return b;
    }
};

// A list script in ROM, its entries `size` bytes apart (10, or 12 for the
// scripts whose entries carry a third operand).
class ListScript {
public:
    static constexpr uint16_t FOREVER = 0xFFFF;  // frames of an entry that holds
    static constexpr uint32_t END = 0xFFFFFFFF;  // target of the loop entry that ends a script

    ListScript(HandMachine& hm, uint32_t at, uint32_t size = 10) : hm_(hm), at_(at), size_(size), next_(at) {}

    // {u32 operation, u16 frames, u16 a, u16 b[, u16 c]}
    ListScript& op(uint32_t operation, uint16_t frames, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0) {
        hm_.poke_rom32(next_, operation);
        hm_.poke_rom16(next_ + 4, frames);
        hm_.poke_rom16(next_ + 6, a);
        hm_.poke_rom16(next_ + 8, b);
        if (size_ >= 12) hm_.poke_rom16(next_ + 10, c);
        next_ += size_;
        return *this;
    }
    // {u32 0, u16 count, u32 target}: repeats from `target` count times (0: for ever).
    ListScript& loop(uint16_t count, uint32_t target) {
        hm_.poke_rom32(next_, 0);
        hm_.poke_rom16(next_ + 4, count);
        hm_.poke_rom32(next_ + 6, target);
        next_ += size_;
        return *this;
    }
    ListScript& end() { return loop(0, END); }

    uint32_t entry(uint32_t i) const { return at_ + size_ * i; }
    uint32_t start() const { return at_; }

private:
    HandMachine& hm_;
    uint32_t at_, size_, next_;
};

}  // namespace tq_test
