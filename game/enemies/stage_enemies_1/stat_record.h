#pragma once
// The small stage enemies of the first range (swarm members, the terrain
// crawler, the darts and hoppers after them) carry a 12-byte stat record in
// place of a mover record, and end in their own way: their points go to
// whoever hit them last, they play their death sound, leave debris and free
// their record, with no item and no explosion.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/objects/obj_13E4EE.h"
#include "native/vq_native.h"

// What the stat record puts into the object besides the shared fields.
enum : uint32_t {
    STAT_POINTS = OBJ_BEHAVIOUR_TIMER,  // u16 points of one kill
    STAT_DEATH_SOUND = 101,             // u8 sound command
};
inline constexpr uint32_t STAT_RECORD_SIZE = 12;
inline constexpr uint16_t STAT_DEBRIS_KIND = 2;

// The stat-block load: points, hit points, attack, box bytes, collision flags
// and death sound from the record; the member index (+34) and the item (+78)
// from the spawn parameter.
void Stat_Load(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
// The object's points to the player who destroyed it: a shot's owner when
// +53 is 1, otherwise the record in +54.
void Stat_CreditKiller(native_ctx_t* ctx, uint32_t obj);
// Debris of `kind` at the object, packed from its frame record's size.
uint32_t Stat_Debris(native_ctx_t* ctx, uint32_t obj, uint16_t kind);
// How the end path's debris is placed: offsets packed from the frame record's
// size, or the kind alone (at the object's own position).
enum class StatDebris { packed, plain };
// The end of a destroyed or cleared object: death sound, debris and the
// family's end state, which frees the record the next frame. Returns the
// debris spawn's result.
uint32_t Stat_EndPath(native_ctx_t* ctx, uint32_t obj, uint32_t end_state, StatDebris debris = StatDebris::packed);
// Caught by the bomb vortex: colour restored, points to the scoring player,
// the pull-in. Negative when the pull-in declines.
int Stat_VortexCatch(native_ctx_t* ctx, uint32_t obj);
