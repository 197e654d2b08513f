#pragma once
// Set-up shared by the tests of the boss 0x12CB72: its words of the boss
// block by name, a body of a boss object, members and a drawer linked as the
// game links them, member frame sets and the view-angle table in ROM, and
// sound commands that name themselves.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/bosses/hand_coded_2/obj_12EA24.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

// This boss's words of the block.
inline constexpr uint8_t ENDING = 0x01, DYING = 0x02, LEFT = 0x04;

// Member fields.
inline constexpr uint32_t M_INDEX = 34, M_FRAMES = 58, M_ARM = 62, M_PREV = 68, M_NEXT = 72, M_SPACING = 80;
inline constexpr uint32_t M_KIND = 82, M_X3 = 86, M_Y3 = 90, M_Z3 = 94, M_DRAW_PREV = 98, M_DRAW_NEXT = 102;

inline constexpr uint32_t MEMBER = 0x12EB90, DRAWER = 0x12EE24;

// ROM: the depth window in which members can be hit, the view-angle table
// and the frame sets (a spacing word, then 12-byte frame entries).
inline constexpr uint16_t HIT_NEAR = 150, HIT_FAR = 1800;
inline constexpr uint32_t FRAME_SET = 0x1A0000;
inline constexpr int16_t SPACING = 24;
constexpr uint8_t view_entry(uint32_t j) { return uint8_t((j * 5 + 3) % 8); }

// Frame entry i of the fabricated frame set: every field distinct.
struct ViewEntry {
    uint32_t frame;
    uint8_t flip;
    int8_t dx, dy, left, top, right, bottom;
};
constexpr ViewEntry view(uint32_t i) {
    return {0x0A0000 + 0x10 * i, uint8_t(i & 3), int8_t(2 * i + 1), int8_t(-int(i) - 3),
            int8_t(-int(i) - 4), int8_t(-int(i) - 6), int8_t(i + 8), int8_t(i + 10)};
}

// A member as a test places it.
struct Member {
    uint32_t kind = B12CB72_KIND_GUNNER;
    int32_t x3 = 0, y3 = 0, z3 = fix(200);
    uint16_t angle = 0x4000;
    uint8_t flip = 0;
};

class B12CB72Test : public BossTest {
protected:
    static constexpr uint32_t START = obj_addr(3, 0);  // the start object, parent of the boss object
    static constexpr uint32_t BOSS = obj_addr(3, 1);
    static constexpr uint32_t PLAYER_SHOT = obj_addr(7, 0);
    static constexpr uint32_t member(uint32_t i) { return obj_addr(3, 2 + i); }

    B12CB72Test() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR,
                                SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT, SOUND_EXPLOSION,
                                SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_HIT, SOUND_HIT + SOUND_ALT_SHIFT,
                                SOUND_BOSS_MUSIC, SOUND_BOSS_MUSIC + SOUND_ALT_SHIFT, SOUND_CHARGE_HUM,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_AIM, SOUND_AIM + SOUND_ALT_SHIFT,
                                SOUND_DROP, SOUND_DROP + SOUND_ALT_SHIFT});
        hm.poke_rom16(ROM_HIT_DEPTHS, HIT_NEAR);
        hm.poke_rom16(ROM_HIT_DEPTHS + 2, HIT_FAR);
        rom_bytes(hm, MEMBER_ROM_VIEW_FRAMES, 64, view_entry);
        hm.poke_rom16(FRAME_SET, uint16_t(SPACING));
        for (uint32_t i = 0; i < 8; i++) {
            const ViewEntry v = view(i);
            const uint32_t e = FRAME_SET + 2 + 12 * i;
            hm.poke_rom32(e, v.frame);
            hm.poke_rom_bytes(e + 4, {v.flip, 0x77, uint8_t(v.dx), uint8_t(v.dy), uint8_t(v.left), uint8_t(v.top),
                                      uint8_t(v.right), uint8_t(v.bottom)});
            put_tile_frame(hm, v.frame, uint16_t(0x100 + i));
        }
        put_obj(hm, 3, 0, GameObj{}.handler(0x12CFD4));
        block().no_hit(0).write(hm);
    }

    // The boss object and members in chain order, then the drawer; the draw
    // list in the same order unless `draw_order` lists the members' order.
    void body(const std::vector<Member>& members, std::vector<uint32_t> draw_order = {}) {
        // Each record as its start state leaves it.
        put_obj(hm, 3, 1, GameObj{}.handler(0x12EAD4).parent(START).coll_flags(0).hit_by(0).colour(0).base_colour(0));
        hm.put32(BOSS + M_Z3, 0xFFFFFFFF);
        hm.put16(BOSS + M_INDEX, uint16_t(members.size() + 1));
        hm.put32(B12CB72_BOSS_OBJ, BOSS);
        std::vector<uint32_t> chain{BOSS};
        for (uint32_t i = 0; i < members.size(); i++) {
            const Member& m = members[i];
            const uint32_t a = put_obj(hm, 3, 2 + i,
                                       GameObj{}.handler(MEMBER).parent(BOSS).angle(m.angle).flip(m.flip).colour(0)
                                           .zoom_y(0).zoom_x(0).coll_flags(0).hit_by(0).hp(0));
            hm.put8(a + M_ARM, 0);
            hm.put32(a + M_KIND, m.kind);
            hm.put32(a + M_FRAMES, FRAME_SET + 2);
            hm.put16(a + M_SPACING, uint16_t(SPACING));
            hm.put16(a + M_INDEX, uint16_t(i));
            hm.put32(a + M_X3, uint32_t(m.x3));
            hm.put32(a + M_Y3, uint32_t(m.y3));
            hm.put32(a + M_Z3, uint32_t(m.z3));
            hm.put32(a + 40, 0x10000);
            chain.push_back(a);
        }
        const uint32_t drawer = put_obj(hm, 3, 2 + uint32_t(members.size()), GameObj{}.handler(DRAWER).parent(BOSS).coll_flags(0).hit_by(0));
        hm.put32(drawer + M_Z3, 0x7FFFFFFF);
        hm.put16(drawer + M_INDEX, uint16_t(members.size()));
        chain.push_back(drawer);
        link(chain, M_PREV, M_NEXT);
        if (draw_order.empty()) {
            link(chain, M_DRAW_PREV, M_DRAW_NEXT);
        } else {
            std::vector<uint32_t> draw{BOSS};
            for (uint32_t i : draw_order) draw.push_back(member(i));
            draw.push_back(drawer);
            link(draw, M_DRAW_PREV, M_DRAW_NEXT);
        }
    }
    uint32_t drawer_of(size_t members) const { return obj_addr(3, 2 + uint32_t(members)); }
    void link(const std::vector<uint32_t>& nodes, uint32_t prev, uint32_t next) const {
        for (size_t i = 0; i < nodes.size(); i++) {
            hm.put32(nodes[i] + prev, i ? nodes[i - 1] : 0);
            hm.put32(nodes[i] + next, i + 1 < nodes.size() ? nodes[i + 1] : 0);
        }
    }
    // The draw list from the boss object on, as member numbers (the drawer is -1).
    std::vector<int> draw_list() const {
        std::vector<int> out;
        for (uint32_t n = hm.ram32(BOSS + M_DRAW_NEXT), steps = 0; n && steps < 20; n = hm.ram32(n + M_DRAW_NEXT), steps++)
            out.push_back(hm.ram32(n) == DRAWER ? -1 : int((n - member(0)) / OBJ_SIZE));
        return out;
    }
    // Whether the draw list's back links mirror its forward links.
    bool draw_list_sound() const {
        for (uint32_t n = BOSS; hm.ram32(n + M_DRAW_NEXT); n = hm.ram32(n + M_DRAW_NEXT))
            if (hm.ram32(hm.ram32(n + M_DRAW_NEXT) + M_DRAW_PREV) != n) return false;
        return true;
    }

    RowResult tick(uint32_t obj) { return call_obj_row(hm.ram32(obj), obj, RegsAfter::kept); }
    int32_t s32(uint32_t a) const { return int32_t(hm.ram32(a)); }
    int16_t s16(uint32_t a) const { return int16_t(hm.ram16(a)); }
    // Every record of a group range in `state` with its parameter.
    std::vector<uint32_t> args_of(uint32_t first_group, uint32_t groups, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t a : live(first_group, groups, state)) out.push_back(obj(a).param());
        return out;
    }
};

}  // namespace tq_test
