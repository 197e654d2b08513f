#pragma once
// Set-up shared by the tests of the boss 0x1373FC: its words of the boss
// block by name, the end-check object (parent of the chain and the strips)
// and the main object, and a row call in register form that checks what it
// leaves in the registers.
#include <cstdint>
#include <string>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

class B1373FCTest : public BossTest {
protected:
    static constexpr uint32_t END_CHECK = obj_addr(3, 0);
    static constexpr uint32_t MAIN = obj_addr(3, 1);

    B1373FCTest() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_HIT, SOUND_RELEASE, SOUND_BREAK, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT,
                                 SOUND_RELEASE + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC).colour(3).base_colour(3).hit_by(0)));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137542).parent(END_CHECK));
        block().main_obj(MAIN).target_player(PLAYER_RECS[0]).no_hit(0).write(hm);
        // Scores from 0, so a test reads the points paid; positions on whole
        // pixels and boxes from 0 to 16 on them, so an aim goes to their middle.
        for (uint32_t p : PLAYER_RECS) {
            hm.put32(p + 72, 0);
            for (uint32_t w : {22u, 26u, 44u, 48u}) hm.put16(p + w, 0);
        }
    }

    // A parent whose children see the boss alive: its death flag clear.
    static GameObj alive(GameObj o) {
        o.put<uint8_t>(B1373FC_DEATH_FLAG, 0);
        return o;
    }

    int16_t s16(uint32_t a) const { return int16_t(hm.ram16(a)); }
    std::string text(uint32_t cell, uint32_t n) const {
        std::string s;
        for (uint32_t i = 0; i < n; i++) s += char(hm.ram8(cell + 2 * i + 1));
        return s;
    }
};

}  // namespace tq_test
