// The music cue object: the zone's music at a fixed frame, lowered and stopped
// near the end of the timeline, the boss music after it and its stop once the
// boss is over; and the closing sound of a zone with boss music.
#include <array>

#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/flow/obj_13EF62.h"
#include "game/flow/zone_effects.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

// Both words hold codes as the cue record gives them. The sound hook is applied only when a
// command is sent, so the comparisons below are between unhooked codes.
constexpr uint32_t RAM_ZONE_MUSIC = 0x40B302, RAM_BOSS_MUSIC = 0x40B304;
constexpr uint16_t LAST_STAGE = 7;

constexpr uint32_t CUE_SIZE = 10;
// The music frame counts from the cue's start, while the two "after" values count from the end
// time of the timeline.
enum : uint32_t { CUE_MUSIC = 0, CUE_MUSIC_AT = 2, CUE_LOWER_AFTER = 4, CUE_BOSS_MUSIC = 6, CUE_BOSS_AFTER = 8 };
// The same bit makes the code negative when read as signed, which is what the boss >= 0 tests rely
// on.
constexpr uint16_t CUE_NO_MUSIC = 0x8000;
constexpr uint16_t STOP_AFTER_LOWER = 300;

constexpr uint32_t EVENT_SIZE = 8, EVENT_ITEM = 6;
constexpr uint8_t EVENT_END = 0x80;
// Far more events than any zone's timeline or the 254 of the RAM timeline.
constexpr uint32_t TIMELINE_SCAN_CAP = 4096;

// Object fields of the cue.
constexpr uint32_t CUE_FRAME = 6, CUE_RECORD = 12, CUE_END_TIME = 34;
constexpr uint32_t STATE_CUE = 0x13EFA0;

constexpr uint8_t VOL_RAISE_LEVEL = 69, VOL_LOWER_LEVEL = 66, VOL_OWN = 0xFF;

int16_t adjusted(native_ctx_t* c, int16_t code) { return Sound_PreCmdHook(c, code); }

}  // namespace

// Finds the end time by walking the timeline from the current event to the entry whose item byte
// has its top bit set. If the cap is reached it returns -1 before anything is written.
int Obj_13EF62_Tick(native_ctx_t* c, uint32_t obj) {
    uint32_t event = rd32(c, RAM_TIMELINE_EVENT);
    uint32_t n = 0;
    for (; n < TIMELINE_SCAN_CAP && !(rd8(c, event + EVENT_ITEM) & EVENT_END); n++) event += EVENT_SIZE;
    if (n == TIMELINE_SCAN_CAP) return -1;
    wr8(c, RAM_SND_ALT, rd16(c, RAM_STAGE) == LAST_STAGE ? 0xFF : 0);
    wr16(c, obj + CUE_END_TIME, rd16(c, event));
    // Zone 3, for example, takes the record at 0x13F0EE + 30 = 0x13F10C.
    wr32(c, obj + CUE_RECORD, MUSIC_ROM_CUES + uint32_t(int32_t(s16at(c, RAM_ZONE)) * int32_t(CUE_SIZE)));
    wr16(c, obj + CUE_FRAME, 0);
    Obj_SetState(c, obj, STATE_CUE);
    return 0;
}

// Compares one frame counter with the record's times by equality, so a cue is tested true on a
// single frame and must not be skipped. Several cues may fall on the same frame.
int Obj_13EFA0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t r = rd32(c, obj + CUE_RECORD);
    const uint16_t t = rd16(c, obj + CUE_FRAME), e = rd16(c, obj + CUE_END_TIME);

    const uint16_t music = rd16(c, r + CUE_MUSIC);
    if (rd16(c, r + CUE_MUSIC_AT) == t && !(music & CUE_NO_MUSIC)) {
        wr16(c, RAM_ZONE_MUSIC, music);
        Sound_PlayCmd(c, adjusted(c, int16_t(music)));
        if (rd16(c, RAM_STAGE) == LAST_STAGE)
            Sound_ChannelVolume(c, adjusted(c, int16_t(music)), VOL_RAISE_LEVEL, 0, VOL_OWN);
    }

    const int16_t boss = s16at(c, r + CUE_BOSS_MUSIC);
    // The zone music gives way only to a boss music of its own.
    const auto hands_over = [&] {
        // Zero and negative codes count as no zone music, so there is then nothing to lower or
        // stop.
        const int16_t current = s16at(c, RAM_ZONE_MUSIC);
        return boss >= 0 && boss != current && current > 0;
    };
    // With an end time of 5000 and a delay of 100 the music is lowered at frame 5100 and stopped
    // at 5400. The casts keep the sums in 16 bits like the counter.
    const uint16_t lower_at = uint16_t(e + rd16(c, r + CUE_LOWER_AFTER));
    if (t == lower_at && hands_over())
        Sound_ChannelVolume(c, adjusted(c, s16at(c, RAM_ZONE_MUSIC)), VOL_LOWER_LEVEL, VOL_OWN, 0);
    if (t == uint16_t(lower_at + STOP_AFTER_LOWER) && hands_over())
        Sound_PlayCmdForced(c, adjusted(c, s16at(c, RAM_ZONE_MUSIC)));

    if (t == uint16_t(e + rd16(c, r + CUE_BOSS_AFTER))) {
        // Stored even when no command is sent: a boss code equal to the zone music lets that music
        // play on yet still has it stopped on defeat, and a negative code disables that stop.
        wr16(c, RAM_BOSS_MUSIC, uint16_t(boss));
        if (boss >= 0 && boss != s16at(c, RAM_ZONE_MUSIC)) Sound_PlayCmd(c, adjusted(c, boss));
    }

    const int16_t playing = s16at(c, RAM_BOSS_MUSIC);
    if ((rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED) && playing >= 0) {
        // Marks the boss music as stopped, since the defeat flag may stay set and the stop would
        // otherwise be sent again on the next tick.
        wr16(c, RAM_BOSS_MUSIC, 0xFFFF);
        Sound_PlayCmdForced(c, adjusted(c, playing));
    }

    wr16(c, obj + CUE_FRAME, uint16_t(t + 1));
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_ATTRACT) Obj_Free(c, obj);
    return 0;
}

int Fn_13F206(native_ctx_t* c, native_regs_t*) {
    // Reads the zone's record directly instead of through a cue object, so it works without one.
    const uint32_t boss_music = MUSIC_ROM_CUES + CUE_BOSS_MUSIC + uint32_t(int32_t(s16at(c, RAM_ZONE)) * int32_t(CUE_SIZE));
    if (!(rd16(c, boss_music) & CUE_NO_MUSIC)) Sound_PlayHooked(c, SOUND_BOSS_CUE);
    return 0;
}

namespace {

TQ_WRAP_OBJ(13EF62, Obj_13EF62_Tick)
TQ_WRAP_OBJ(13EFA0, Obj_13EFA0_Tick)
TQ_WRAP_FN(13F206)

constexpr native_entry_t ROWS[] = {
    tq_row(0x13EF62, NATIVE_KIND_RTS, rts_native_obj_13EF62, "Obj 0x13EF62", TQ_MASKS_NONE),
    tq_row(0x13EFA0, NATIVE_KIND_RTS, rts_native_obj_13EFA0, "Obj 0x13EFA0", TQ_MASKS_NONE),
    TQ_ROW_FN(13F206),
};

}  // namespace

const tq_native_group_t tq_rows_obj_13EF62 = {"obj_13EF62", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
