#pragma once
// Set-up shared by the tests of the jointed boss: its words of the boss
// block by name, the head whose kill flag the controller and the parts
// watch, and a register-form row call that checks what the row leaves in
// the registers.
#include <cstdint>

#include "game/bosses/hand_coded_2/boss_133720.h"
#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test::jointed {

inline constexpr uint8_t MODE_ENTERED = 0x08, WALK_BACK = 0x10, STEP_EVENT = 0x20;

// Joint words, root first.
inline constexpr uint32_t ALL_JOINTS[14] = {B133720_LIMB1_ROOT, B133720_LIMB1_MID, B133720_LIMB1_TIP, B133720_LIMB2_ROOT, B133720_LIMB2_MID, B133720_LIMB2_TIP, B133720_LIMB3_ROOT, B133720_LIMB3_KNEE, B133720_LIMB4_ROOT, B133720_LIMB4_KNEE, B133720_LIMB5_ROOT, B133720_LIMB5_KNEE, B133720_LIMB6_ROOT, B133720_LIMB6_KNEE};

inline constexpr uint32_t KILL = 89;

class JointedTest : public BossTest {
protected:
    JointedTest() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT,
                                SOUND_HOLD + SOUND_ALT_SHIFT, SOUND_LANDING + SOUND_ALT_SHIFT,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_AIM + SOUND_ALT_SHIFT,
                                SOUND_EXTEND + SOUND_ALT_SHIFT, SOUND_VOLLEY + SOUND_ALT_SHIFT,
                                SOUND_BREAK + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set (each code + 83) unless a test says otherwise.
        hm.put8(RAM_SND_ALT, 1);
        block().no_hit(0).write(hm);
    }

    uint16_t word(uint32_t a) const { return hm.ram16(a); }
    int16_t s16(uint32_t a) const { return int16_t(hm.ram16(a)); }
};

// ---- parts ------------------------------------------------------------------------------------

// Fields of a boss part.
inline constexpr uint32_t P_X = 80, P_Y = 82, P_DRAW_X = 84, P_DRAW_Y = 86, P_BEHAVIOUR = 90, P_FRAMES = 94;
inline constexpr uint32_t P_FLAGS = 98, P_INDEX = 99;
inline constexpr uint32_t PART_START = 0x13467E, PART_FRAME = 0x1346B6, BOX_START = 0x134844, BOX_FRAME = 0x13486A;

// A part's frame records at FRAMES_BASE, 32 of them: record i shows the grid
// SPRITE(i) of 3 rows and 2 columns, offset by (3 + i, -5 - 2i), with a box
// whose sides name the index.
inline constexpr uint32_t FRAMES_BASE = 0x1B1000, SPRITES = 0x1B2000, PART_RECS = 0x1B0000;
constexpr uint32_t sprite_of(uint32_t i) { return SPRITES + 0x40 * i; }
constexpr int16_t rec_dx(uint32_t i) { return int16_t(3 + i); }
constexpr int16_t rec_dy(uint32_t i) { return int16_t(-5 - 2 * int(i)); }
constexpr int16_t rec_left(uint32_t i) { return int16_t(-1 - int(i)); }
constexpr int16_t rec_top(uint32_t i) { return int16_t(-2 - int(i)); }
constexpr int16_t rec_right(uint32_t i) { return int16_t(10 + i); }
constexpr int16_t rec_bottom(uint32_t i) { return int16_t(12 + i); }

class JointedPartTest : public JointedTest {
protected:
    static constexpr uint32_t PART = obj_addr(3, 2);
    static constexpr uint32_t UPPER = obj_addr(3, 3);  // the part above a child in its limb

    JointedPartTest() {
        for (uint32_t i = 0; i < 32; i++) {
            const uint32_t r = FRAMES_BASE + 16 * i;
            hm.poke_rom32(r, sprite_of(i));
            for (uint32_t w = 0; w < 6; w++) {
                const int16_t v[6] = {rec_dx(i), rec_dy(i), rec_left(i), rec_top(i), rec_right(i), rec_bottom(i)};
                hm.poke_rom16(r + 4 + 2 * w, uint16_t(v[w]));
            }
            put_grid_frame(hm, sprite_of(i), 3, 2, uint16_t(0x100 + 8 * i));
        }
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    // A part in its frame state with a behaviour and the frame records above.
    // The fields the part's start clears are 0, and a head parent lives on.
    void put_part(uint32_t behaviour, uint8_t flags = 0, uint32_t parent = HEAD) {
        if (parent == HEAD) hm.put8(HEAD + KILL, 0);
        GameObj o = GameObj{}.handler(PART_FRAME).parent(parent).flip(0).colour(0).zoom_y(0).zoom_x(0).coll_flags(0)
                        .hit_by(0).anim_list(0).anim_timer(0).hp(0).attack(0x10000).base_colour(0);
        o.put<uint32_t>(P_BEHAVIOUR, behaviour);
        o.put<uint32_t>(P_FRAMES, FRAMES_BASE);
        o.put<uint8_t>(P_FLAGS, flags);
        put_obj(hm, 3, 2, o);
    }
    RowResult part_frame(const Leaves& want = {}) { return run(PART_FRAME, PART, want); }
    GameObj part() const { return obj(PART); }
};

}  // namespace tq_test::jointed
