// Launch chains of the script-driven enemies and shots that leave no trail:
// a first state places the new object from its parent and parameter, tests
// that it is on screen and shows a start effect; a delayed start (or the
// same frame, for the chains without a wait) loads its start record,
// animation and list script and hands it to its main state. The chains
// differ only in their data, which the table below holds. Also the aimed
// shots whose start values come from a shot descriptor in the ROM.
//
// The start's sound is the frame's only write that cannot be undone: it is
// sent once nothing can decline any more.
#include <array>

#include "game/bosses/scripted/obj_17D136.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sound_cmd.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17D136_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D186_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D4F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D66E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D6C8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D912_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_181AEC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DB68_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DBB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DDD0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DE20_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E000_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E05A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1802A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1802F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18048A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1804DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18415A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18417A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184170_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184184_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint16_t EFFECT_GROUP = TASK_GROUP;

enum class Screen : uint8_t { strict1, within1, window, none };

// Extra steps of a start, after its script.
enum class Extra : uint8_t {
    none,
    facing_from_heading,  // the word +12 = the word +32
    smoke,                // +12 = 0x17D9CE
    own_routine,          // +12 = 0x181B76
    fire_countdown,       // +100 = 80..280, byte +92 from the main generator's seed
    no_damage,            // +52 = 2
    parent_depth,         // +88 = the parent's +88 without its top byte
};

// What sets a chain apart from the plain sequence.
enum class Quirk : uint8_t {
    none,
    sound_before_test,     // the sound is sent even when the screen test frees the object
    start_without_effect,  // no room for the effect: the start runs at once, its sound remapped
    timer_cleared,         // +6 = 0 before the start in the launch frame
};

enum class Anim : uint8_t {
    init,       // +64 and +58, then the general engine
    inline_01,  // the routine's own start of list types 0 and 10
    first_step, // +64 and +58, then the first step applied by 0x179550
};

struct Chain {
    uint32_t delayed;  // 0: the start runs in the launch frame
    bool takes_target;
    EnemyPlacement placement;
    Screen screen;
    uint32_t effect;  // 0: none
    int16_t sound;    // -1: none
    bool remapped;
    uint32_t record, anim, script;
    Anim anim_kind;
    Extra extra;
    uint32_t main;
    Quirk quirk = Quirk::none;
};

constexpr Chain CHAIN_17D136{0x17D186, false, EnemyPlacement::polar, Screen::strict1, STATE_START_FLASH, 42, false,
                             0x17D1E0, 0x17D1F6, 0x17D2B8, Anim::init, Extra::none, STATE_SCRIPT_ENEMY};
constexpr Chain CHAIN_17D4F4{0, true, EnemyPlacement::plain, Screen::strict1, 0, 16, true,
                             0x17DD50, 0x17DD66, 0x17D64A, Anim::init, Extra::parent_depth, STATE_APPROACH};
constexpr Chain CHAIN_17D66E{0x17D6C8, true, EnemyPlacement::polar, Screen::strict1, SE_LAUNCH_TURNED_FLASH, 17, false,
                             0x17D856, 0x17D86C, 0x17D8CE, Anim::init, Extra::facing_from_heading, STATE_TURRET,
                             Quirk::start_without_effect};
constexpr Chain CHAIN_17D912{0, true, EnemyPlacement::polar, Screen::within1, SE_LAUNCH_RIDING_FLASH, 17, true,
                             0x17DAB4, 0x17DACA, 0x17DB2C, Anim::init, Extra::smoke, STATE_LISTED, Quirk::timer_cleared};
constexpr Chain CHAIN_181AEC{0, true, EnemyPlacement::polar, Screen::window, 0, 17, true,
                             0x17DAB4, 0x17DACA, 0x181BA8, Anim::init, Extra::own_routine, STATE_LISTED,
                             Quirk::sound_before_test};
constexpr Chain CHAIN_17DB68{0x17DBB8, false, EnemyPlacement::plain, Screen::within1, STATE_START_FLASH, -1, false,
                             0x17DD50, 0x17DD66, 0x17DD9E, Anim::first_step, Extra::fire_countdown, STATE_FIRE_ONCE};
constexpr Chain CHAIN_17DDD0{0x17DE20, false, EnemyPlacement::polar, Screen::within1, STATE_START_FLASH, 42, false,
                             0x17DE80, 0x17DE96, 0x17DEAA, Anim::init, Extra::no_damage, STATE_SCRIPT_ENEMY};
constexpr Chain CHAIN_17E000{0x17E05A, true, EnemyPlacement::polar, Screen::within1, STATE_START_FLASH, 17, true,
                             0x17E112, 0x17E128, 0x17E160, Anim::inline_01, Extra::none, STATE_STEERED};
constexpr Chain CHAIN_1802A4{0x1802F4, false, EnemyPlacement::polar, Screen::window, STATE_START_FLASH, 42, true,
                             0x180444, 0x18045A, 0x180462, Anim::init, Extra::none, STATE_STEERED};
constexpr Chain CHAIN_18048A{0x1804DA, false, EnemyPlacement::polar, Screen::window, STATE_START_FLASH, 42, true,
                             0x180534, 0x18054A, 0x18060C, Anim::init, Extra::none, STATE_SCRIPT_ENEMY};

constexpr uint32_t OWN_ROUTINE = 0x181B76;
constexpr uint32_t FIRE_COUNT = 100, SEED_BYTE = 92, DEPTH = 88;
constexpr uint32_t RAM_RNG_SEED_LOW = 0x406BAB;  // low byte of the main generator's seed word
constexpr uint16_t FIRE_SPREAD = 200, FIRE_EARLIEST = 80;

// Shot descriptors {u32 effect, u32 start record, u32 animation list, u32 script}.
constexpr uint32_t SHOT_FIRST = 0x184214, SHOT_SECOND = 0x184224, SHOT_THIRD = 0x184234;
constexpr uint16_t RANK_HIGH = 0x80, RANK_MID = 0x40;

void play(native_ctx_t* c, int16_t sound, bool remapped) {
    if (sound < 0) return;
    if (remapped) Sound_PlayHooked(c, sound);
    else Sound_PlayCmd(c, sound);
}

bool on_screen(native_ctx_t* c, uint32_t obj, Screen screen) {
    switch (screen) {
    case Screen::strict1: return ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::outside);
    case Screen::within1: return ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside);
    case Screen::window:
        return ScriptEnemy_InWindow(s16at(c, obj + OBJ_WORLD_X), s16at(c, obj + OBJ_WORLD_Y));
    case Screen::none: return true;
    }
    return true;
}

int start_anim(native_ctx_t* c, uint32_t obj, uint32_t list, Anim kind) {
    switch (kind) {
    case Anim::init: return ScriptBoss_StartAnim(c, obj, list);
    case Anim::inline_01: return anim_start(c, obj, list);
    case Anim::first_step:
        wr16(c, obj + OBJ_ANIM_TYPE, rd16(c, list));
        wr32(c, obj + OBJ_ANIM_LIST, list + 2);
        return Obj_179550_Tick(c, obj) < 0 ? -1 : 0;
    }
    return -1;
}

// The start proper, without its sound: record, animation, script, extras,
// main state. 0, or -1 to decline.
int set_up(native_ctx_t* c, uint32_t obj, const Chain& k) {
    Obj_184888(c, obj, k.record);
    if (start_anim(c, obj, k.anim, k.anim_kind) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, k.script);
    switch (k.extra) {
    case Extra::none: break;
    case Extra::facing_from_heading: wr16(c, obj + OBJ_PARAM, rd16(c, obj + OBJ_ANGLE)); break;
    case Extra::smoke: wr32(c, obj + OBJ_PARAM, TICK_SMOKE); break;
    case Extra::own_routine: wr32(c, obj + OBJ_PARAM, OWN_ROUTINE); break;
    case Extra::fire_countdown:
        wr16(c, obj + FIRE_COUNT, uint16_t(Obj_RandRangeU(c, FIRE_SPREAD) + FIRE_EARLIEST));
        wr8(c, obj + SEED_BYTE, rd8(c, RAM_RNG_SEED_LOW));
        break;
    case Extra::no_damage: wr8(c, obj + OBJ_COLL_FLAGS, 2); break;
    case Extra::parent_depth:
        wr32(c, obj + DEPTH, rd32(c, rd32(c, obj + OBJ_PARENT) + DEPTH) & 0xFFFFFF);
        break;
    }
    Obj_SetState(c, obj, k.main);
    return 0;
}

int start_now(native_ctx_t* c, uint32_t obj, const Chain& k, bool remapped) {
    if (set_up(c, obj, k) < 0) return -1;
    play(c, k.sound, remapped);
    return 0;
}

// The first state of a chain.
int launch(native_ctx_t* c, uint32_t obj, const Chain& k) {
    if (k.takes_target) {
        const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
        wr32(c, obj + OBJ_TARGET, target);
        if (target == 0) {
            Obj_Free(c, obj);
            return 0;
        }
    }
    if (k.placement == EnemyPlacement::polar) Obj_PolarPlace(c, obj);
    else Obj_InheritOffsetPos(c, obj);
    if (!on_screen(c, obj, k.screen)) {
        Obj_Free(c, obj);
        if (k.quirk == Quirk::sound_before_test) play(c, k.sound, k.remapped);
        return 0;
    }
    const uint32_t effect = k.effect != 0 ? Obj_Spawn(c, obj, k.effect, EFFECT_GROUP, 1, 0) : OBJ_NONE;
    if (k.delayed == 0) {
        if (k.quirk == Quirk::timer_cleared) wr16(c, obj + OBJ_TIMER, 0);
        return start_now(c, obj, k, k.remapped);
    }
    wr16(c, obj + OBJ_TIMER, 1);
    if (k.quirk == Quirk::start_without_effect && effect == OBJ_NONE) return start_now(c, obj, k, true);
    Obj_SetState(c, obj, k.delayed);
    return 0;
}

int delayed(native_ctx_t* c, uint32_t obj, const Chain& k) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, k.delayed);
        return 0;
    }
    return start_now(c, obj, k, k.remapped);
}

// An aimed shot from its descriptor: placed, on screen, its effect shown,
// started in the same frame in the piece state.
int aimed_shot(native_ctx_t* c, uint32_t obj, uint32_t desc, Anim anim_kind) {
    Obj_PolarPlace(c, obj);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_Spawn(c, obj, rd32(c, desc), EFFECT_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_184888(c, obj, rd32(c, desc + 4));
    if (start_anim(c, obj, rd32(c, desc + 8), anim_kind) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, rd32(c, desc + 12));
    Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    return 0;
}

}  // namespace

int Obj_17D136_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17D136); }
int Obj_17D186_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_17D136); }
int Obj_17D4F4_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17D4F4); }
int Obj_17D66E_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17D66E); }
int Obj_17D6C8_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_17D66E); }
int Obj_17D912_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17D912); }
int Obj_181AEC_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_181AEC); }
int Obj_17DB68_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17DB68); }
int Obj_17DBB8_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_17DB68); }
int Obj_17DDD0_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17DDD0); }
int Obj_17DE20_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_17DDD0); }
int Obj_17E000_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_17E000); }
int Obj_17E05A_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_17E000); }
int Obj_1802A4_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_1802A4); }
int Obj_1802F4_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_1802A4); }
int Obj_18048A_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, CHAIN_18048A); }
int Obj_1804DA_Tick(native_ctx_t* c, uint32_t obj) { return delayed(c, obj, CHAIN_18048A); }

int Obj_18415A_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t rank = rd16(c, RAM_RANK_WORD);
    const uint32_t desc = rank & RANK_HIGH ? SHOT_THIRD : rank & RANK_MID ? SHOT_SECOND : SHOT_FIRST;
    return aimed_shot(c, obj, desc, Anim::init);
}
int Obj_18417A_Tick(native_ctx_t* c, uint32_t obj) { return aimed_shot(c, obj, SHOT_SECOND, Anim::init); }
int Obj_184170_Tick(native_ctx_t* c, uint32_t obj) { return aimed_shot(c, obj, SHOT_FIRST, Anim::init); }
int Obj_184184_Tick(native_ctx_t* c, uint32_t obj) { return aimed_shot(c, obj, SHOT_THIRD, Anim::inline_01); }

TQ_WRAP_OBJ(17D136, Obj_17D136_Tick)
TQ_WRAP_OBJ(17D186, Obj_17D186_Tick)
TQ_WRAP_OBJ(17D4F4, Obj_17D4F4_Tick)
TQ_WRAP_OBJ(17D66E, Obj_17D66E_Tick)
TQ_WRAP_OBJ(17D6C8, Obj_17D6C8_Tick)
TQ_WRAP_OBJ(17D912, Obj_17D912_Tick)
TQ_WRAP_OBJ(181AEC, Obj_181AEC_Tick)
TQ_WRAP_OBJ(17DB68, Obj_17DB68_Tick)
TQ_WRAP_OBJ(17DBB8, Obj_17DBB8_Tick)
TQ_WRAP_OBJ(17DDD0, Obj_17DDD0_Tick)
TQ_WRAP_OBJ(17DE20, Obj_17DE20_Tick)
TQ_WRAP_OBJ(17E000, Obj_17E000_Tick)
TQ_WRAP_OBJ(17E05A, Obj_17E05A_Tick)
TQ_WRAP_OBJ(1802A4, Obj_1802A4_Tick)
TQ_WRAP_OBJ(1802F4, Obj_1802F4_Tick)
TQ_WRAP_OBJ(18048A, Obj_18048A_Tick)
TQ_WRAP_OBJ(1804DA, Obj_1804DA_Tick)
TQ_WRAP_OBJ(18415A, Obj_18415A_Tick)
TQ_WRAP_OBJ(18417A, Obj_18417A_Tick)
TQ_WRAP_OBJ(184170, Obj_184170_Tick)
TQ_WRAP_OBJ(184184, Obj_184184_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17D136), TQ_ROW_OBJ(17D186), TQ_ROW_OBJ(17D4F4), TQ_ROW_OBJ(17D66E), TQ_ROW_OBJ(17D6C8),
    TQ_ROW_OBJ(17D912), TQ_ROW_OBJ(181AEC), TQ_ROW_OBJ(17DB68), TQ_ROW_OBJ(17DBB8), TQ_ROW_OBJ(17DDD0),
    TQ_ROW_OBJ(17DE20), TQ_ROW_OBJ(17E000), TQ_ROW_OBJ(17E05A), TQ_ROW_OBJ(1802A4), TQ_ROW_OBJ(1802F4),
    TQ_ROW_OBJ(18048A), TQ_ROW_OBJ(1804DA), TQ_ROW_OBJ(18415A), TQ_ROW_OBJ(18417A), TQ_ROW_OBJ(184170),
    TQ_ROW_OBJ(184184),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17D136 = {"obj_17D136", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
