#pragma once
// The craft that an invisible leader sends in one after another (the
// formation ahead of the player, the fighters of type 49, the twin guns of
// types 52 and 53): how a craft's tick ends and flies, and its fire
// countdown. The kinds differ only in their record, explosion and worth.
#include <cstdint>

#include "native/vq_native.h"

struct Craft_Kind {
    uint32_t record;             // parameter record; its first words are the script's homing point
    uint32_t explosion;          // state spawned when the craft is destroyed or cleared
    int16_t blast_dx, blast_dy;  // the explosion's pixels from the craft's top-left
    uint32_t points;             // each craft
    uint32_t bonus;              // the formation's last one, none escaped
};

// Caught by the vortex: its base colour back, then its points, the count-down,
// the group bonus, the item and the pull-in.
int Craft_Caught(native_ctx_t* ctx, uint32_t craft, const Craft_Kind& kind);

// The tick from its hit-point test on: destroyed (the points to its hitter) or
// cleared, the explosion and the craft's end; else the flight of
// Enemy_MemberFlies with the kind's record, whose results it gives.
int Craft_Flies(native_ctx_t* ctx, uint32_t craft, const Craft_Kind& kind);

// The fire countdown +35: a craft tries to fire while it stands at 0, and
// otherwise counts it down and tries in the frame it runs out.
bool Craft_FireDue(native_ctx_t* ctx, uint32_t craft);

// A try of the single aimed shot: the aim with the kind's record as the fire
// window, and, when that re-armed the countdown, the shot (dx, dy) pixels
// from the craft's top-left along the aim.
void Craft_FireAimed(native_ctx_t* ctx, uint32_t craft, const Craft_Kind& kind, int16_t dx, int16_t dy);
