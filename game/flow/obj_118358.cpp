// Route map objects, 0x118358-0x1187DE.
#include "game/flow/obj_118358.h"

#include <initializer_list>
#include <array>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

// Draws and animates the route map through object states that keep their progress in the object's
// record: 16.16 offsets, a counter whose low byte doubles as zoom, and a picture index. The three
// picture states run in order: 118602 slides in the borders, 1186C4 slides the pictures into them,
// and 1187DE shows the choice, each of the first two leaving the offsets and counter the next one
// starts from. The shared route flags tell them which side is selected, whether it is final and
// when to free the object. A drawing state checks its frames first, so a -1 comes before it has
// changed or drawn anything.
enum : uint32_t {
    MAP_COUNTER = 34,   // s16, its low byte a zoom byte
    MAP_ZOOM_BYTE = OBJ_AUX,
    MAP_OFFSET_X = 44,  // s32 16.16, whole word added to x
    MAP_OFFSET_Y = 48,
    MAP_ZONE = 58,      // u16 picture index
    MAP_BRANCH = 62,    // u16 0 or 1 added to the picture index
};

// The lower branch's picture is the entry after the upper one's, so one index serves both: index 4
// reads entry 4 for the upper branch and entry 5 for the lower.
constexpr uint32_t ROM_LOWER_PICTURES = ROM_ROUTE_PICTURES + 4;
constexpr uint32_t LEVELS = 7;
constexpr uint8_t ROUTE_LOWER = 0x01, ROUTE_CHOSEN = 0x02, ROUTE_OVER = 0x80;
// 3.5 and 2.5 pixels a step. From the second slide's start of 52.5 and 37.5, fifteen steps bring
// both offsets to 0 just as the counter falls from 240 to 0 by 16s, so these values must change
// together.
constexpr int32_t SLIDE_X = 0x38000, SLIDE_Y = 0x28000;
// No route has more levels than fit in the route bytes before the flags;
// a stage word beyond that is not one the game writes.
constexpr int32_t TRAIL_LEVEL_CAP = 8;

// On a 16.16 field this reads the upper half, which rounds down: 52.5 gives 52 and -3.5 gives -4.
int16_t whole(native_ctx_t* c, uint32_t a) { return s16at(c, a); }

uint8_t route_flags(native_ctx_t* c) { return rd8(c, RAM_ROUTE_FLAGS); }

bool all_fit(native_ctx_t* c, std::initializer_list<uint32_t> frames) {
    for (uint32_t f : frames)
        if (!Sprite_FrameFits(c, f)) return false;
    return true;
}

// Frame and position stay in the record afterwards, so a second draw at the same spot needs only a
// new OBJ_FRAME.
void draw_at(native_ctx_t* c, uint32_t obj, uint32_t frame, int16_t x, int16_t y) {
    wr32(c, obj + OBJ_FRAME, frame);
    wr16(c, obj + OBJ_X, uint16_t(x));
    wr16(c, obj + OBJ_Y, uint16_t(y));
    Obj_DrawSprite(c, obj);
}

// Called last, after the drawing, so the map is still shown on the tick that frees it and the
// record is not touched again.
int stay_or_free(native_ctx_t* c, uint32_t obj) {
    if (route_flags(c) & ROUTE_OVER) Obj_Free(c, obj);
    return 0;
}

uint32_t picture(native_ctx_t* c, uint32_t table, uint16_t index) { return rd32(c, table + 4 * uint32_t(index)); }

// The first level is the top bit of the first byte: level 2 is bit 5. A set bit means the route
// went to the lower side there.
bool route_bit(native_ctx_t* c, uint32_t level) {
    return (rd8(c, RAM_ROUTE_BITS + level / 8) >> (7 - (level & 7))) & 1;
}

// The slide of both picture objects: 16.16 offsets and the zoom counter.
bool slide_step(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + MAP_OFFSET_X, rd32(c, obj + MAP_OFFSET_X) - SLIDE_X);
    wr32(c, obj + MAP_OFFSET_Y, rd32(c, obj + MAP_OFFSET_Y) - SLIDE_Y);
    // The slide ends below zero, not at it. From 240 the sixteenth step gives -16, so the caller
    // has already drawn one frame with counter and offsets at 0.
    const int16_t k = int16_t(whole(c, obj + MAP_COUNTER) - 16);
    wr16(c, obj + MAP_COUNTER, uint16_t(k));
    return k < 0;
}

}  // namespace

int Obj_118358_Tick(native_ctx_t* c, uint32_t obj) {
    // The 28 markers are seven columns of 1 to 7, stored in the order the drawing loop counts
    // them.
    for (uint32_t z = 0; z < 28; z++)
        if (!Sprite_FrameFits(c, rd32(c, ROM_ROUTE_MARKERS + 4 * z))) return -1;
    // Once the choice is made, the current zone's marker is hidden for four of every eight frame
    // counts.
    const bool blink_off = (route_flags(c) & ROUTE_CHOSEN) && (rd8(c, RAM_GAME_FRAME_LOW) & 0x04);
    const uint16_t current = rd16(c, RAM_ZONE);

    wr16(c, obj + OBJ_X, uint16_t(whole(c, obj + MAP_OFFSET_X) + 20));
    uint32_t z = 0;
    for (uint32_t level = 0; level < LEVELS; level++) {
        // Each column starts 6 higher than the last and its markers are 12 apart, which keeps the
        // tree centred: with no offset, level 2 has markers at 148, 160 and 172.
        wr16(c, obj + OBJ_Y, uint16_t(whole(c, obj + MAP_OFFSET_Y) + 160 - 6 * int32_t(level)));
        for (uint32_t j = 0; j <= level; j++, z++) {
            wr32(c, obj + OBJ_FRAME, rd32(c, ROM_ROUTE_MARKERS + 4 * z));
            if (!(blink_off && z == current)) Obj_DrawSprite(c, obj);
            wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + 12));
        }
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + 16));
    }

    // The map slides up into place.
    const int16_t y = int16_t(whole(c, obj + MAP_OFFSET_Y) - 8);
    // Stops at 0 instead of overshooting: an offset of 5 would become -3 and is stored as 0.
    wr16(c, obj + MAP_OFFSET_Y, uint16_t(y < 0 ? 0 : y));
    return stay_or_free(c, obj);
}

int Obj_118486_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t b = rd16(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(b - 1));
    // True when the decremented timer, taken as signed, is zero or negative. A timer of 1 or 0
    // switches at once; 5 switches on the fifth call.
    if (uint16_t(b - 2) > 0x7FFE) Obj_SetState(c, obj, ROUTE_STATE_TRAIL);
    return 0;
}

int Obj_118494_Tick(native_ctx_t* c, uint32_t obj) {
    // The stage word counts from 1, so stage 1 has no flown levels and only the starting dot comes
    // before the next position.
    const int32_t levels = int32_t(whole(c, RAM_STAGE)) - 1;
    if (levels > TRAIL_LEVEL_CAP) return -1;
    if (!all_fit(c, {ROUTE_FRAME_DOT, ROUTE_FRAME_CANDIDATE, ROUTE_FRAME_BLINK_DOT})) return -1;
    const uint8_t flags = route_flags(c);
    const bool lower = flags & ROUTE_LOWER;

    int16_t x = 20, y = 160;
    draw_at(c, obj, ROUTE_FRAME_DOT, x, y);
    // Replays the route on the tree's spacing. At stage 3 with bits 1 then 0, the dots fall at
    // (20,160), (36,166) and (52,160), and the candidates at x 68, y 154 and 166.
    for (int32_t n = 0; n < levels; n++) {
        x = int16_t(x + 16);
        y = int16_t(route_bit(c, uint32_t(n)) ? y + 6 : y - 6);
        draw_at(c, obj, ROUTE_FRAME_DOT, x, y);
    }
    x = int16_t(x + 16);
    if (flags & ROUTE_CHOSEN) {
        draw_at(c, obj, ROUTE_FRAME_DOT, x, int16_t(lower ? y + 6 : y - 6));
    } else {
        // The selected candidate alternates every two frame counts; the other side keeps the
        // steady candidate frame.
        const uint32_t blink = (rd8(c, RAM_GAME_FRAME_LOW) & 0x02) ? ROUTE_FRAME_BLINK_DOT : ROUTE_FRAME_DOT;
        draw_at(c, obj, lower ? ROUTE_FRAME_CANDIDATE : blink, x, int16_t(y - 6));
        draw_at(c, obj, lower ? blink : ROUTE_FRAME_CANDIDATE, x, int16_t(y + 6));
    }
    return stay_or_free(c, obj);
}

int Obj_118602_Tick(native_ctx_t* c, uint32_t obj) {
    if (!all_fit(c, {ROUTE_FRAME_BORDER, ROUTE_FRAME_BRANCH})) return -1;
    const uint8_t zoom = rd8(c, obj + MAP_ZOOM_BYTE);
    wr8(c, obj + OBJ_ZOOM + 1, zoom);
    wr8(c, obj + OBJ_ZOOM, zoom);
    const int16_t dx = whole(c, obj + MAP_OFFSET_X), dy = whole(c, obj + MAP_OFFSET_Y);
    draw_at(c, obj, ROUTE_FRAME_BORDER, int16_t(dx + 104), int16_t(dy + 84));
    draw_at(c, obj, ROUTE_FRAME_BRANCH, int16_t(dx + 184), int16_t(dy + 34));
    draw_at(c, obj, ROUTE_FRAME_BRANCH, int16_t(dx + 184), int16_t(dy + 134));

    if (slide_step(c, obj)) {
        // Rearms the record for the second slide, which again needs sixteen steps, this time for
        // the pictures.
        wr16(c, obj + MAP_COUNTER, 240);
        wr32(c, obj + MAP_OFFSET_X, 0x348000);
        wr32(c, obj + MAP_OFFSET_Y, 0x258000);
        Obj_SetState(c, obj, ROUTE_STATE_SLIDE_2);
    }
    return 0;
}

int Obj_1186C4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t zone = rd16(c, obj + MAP_ZONE);
    const uint16_t branch = uint16_t(zone + rd16(c, obj + MAP_BRANCH));
    struct Pane {
        uint32_t picture, border;
        int16_t x, y;
    };
    // The lower pane uses the same index as the upper one, with the table shifted by one entry.
    const Pane panes[] = {{picture(c, ROM_ROUTE_PICTURES, zone), ROUTE_FRAME_BORDER, 104, 84},
                          {picture(c, ROM_ROUTE_PICTURES, branch), ROUTE_FRAME_BRANCH, 184, 34},
                          {picture(c, ROM_LOWER_PICTURES, branch), ROUTE_FRAME_BRANCH, 184, 134}};
    for (const Pane& p : panes)
        if (!all_fit(c, {p.picture, p.border})) return -1;

    for (const Pane& p : panes) {
        // The picture slides with the offset and zooms; its border is drawn still.
        wr32(c, obj + OBJ_FRAME, p.picture);
        wr16(c, obj + OBJ_X, uint16_t(p.x + whole(c, obj + MAP_OFFSET_X)));
        wr8(c, obj + OBJ_ZOOM + 1, rd8(c, obj + MAP_ZOOM_BYTE));
        wr16(c, obj + OBJ_Y, uint16_t(p.y));
        Obj_DrawSprite(c, obj);
        // Clears both zoom bytes so that neither the border nor the next picture inherits this
        // picture's zoom.
        wr16(c, obj + OBJ_ZOOM, 0);
        draw_at(c, obj, p.border, p.x, p.y);
    }

    if (slide_step(c, obj)) {
        // The last step left the offsets at -3.5 and -2.5 and the counter at -16, whose low byte
        // is 240. The choice state would draw from those, so it must start from zeros.
        wr32(c, obj + MAP_OFFSET_X, 0);
        wr32(c, obj + MAP_OFFSET_Y, 0);
        wr16(c, obj + MAP_COUNTER, 0);
        Obj_SetState(c, obj, ROUTE_STATE_CHOICE);
    }
    return 0;
}

int Obj_1187DE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = route_flags(c);
    const bool lower = flags & ROUTE_LOWER;
    const uint16_t zone = rd16(c, obj + MAP_ZONE);
    const uint16_t branch = uint16_t(zone + rd16(c, obj + MAP_BRANCH));
    const uint32_t other_border =
        (!(flags & ROUTE_CHOSEN) && (rd8(c, RAM_GAME_FRAME_LOW) & 0x02)) ? ROUTE_FRAME_BLINK_BORDER : ROUTE_FRAME_BORDER;
    struct Branch {
        uint32_t picture;
        int16_t y;
        bool flagged;
    };
    // The flag marks the side that is not selected, so it changes over whenever the lower bit
    // does. The selected side gets the blinking border until the choice is final.
    const Branch branches[] = {{picture(c, ROM_ROUTE_PICTURES, branch), 34, lower},
                               {picture(c, ROM_LOWER_PICTURES, branch), 134, !lower}};
    const uint32_t current = picture(c, ROM_ROUTE_PICTURES, zone);
    if (!all_fit(c, {current, ROUTE_FRAME_BORDER, other_border, ROUTE_FRAME_BRANCH, branches[0].picture, branches[1].picture}))
        return -1;

    wr16(c, obj + OBJ_ZOOM, 0);
    draw_at(c, obj, current, 104, 84);
    wr32(c, obj + OBJ_FRAME, ROUTE_FRAME_BORDER);
    Obj_DrawSprite(c, obj);

    for (const Branch& b : branches) {
        wr32(c, obj + OBJ_FRAME, b.picture);
        wr16(c, obj + OBJ_ZOOM, 0);
        wr16(c, obj + OBJ_X, 184);
        wr16(c, obj + OBJ_Y, uint16_t(b.y));
        if (b.flagged) {
            // The flagged branch grows until it is gone.
            if (whole(c, obj + MAP_COUNTER) >= 256) continue;
            wr8(c, obj + OBJ_ZOOM, rd8(c, obj + MAP_ZOOM_BYTE));
            wr16(c, obj + OBJ_Y, uint16_t(b.y + whole(c, obj + MAP_OFFSET_Y)));
            Obj_DrawSprite(c, obj);
            wr32(c, obj + OBJ_FRAME, ROUTE_FRAME_BRANCH);
            Obj_DrawSprite(c, obj);
        } else {
            Obj_DrawSprite(c, obj);
            wr32(c, obj + OBJ_FRAME, other_border);
            Obj_DrawSprite(c, obj);
        }
    }

    // Before the choice the counter and offsets stay 0, so the flagged branch stands still and can
    // still swap sides.
    if (flags & ROUTE_CHOSEN) {
        wr32(c, obj + MAP_OFFSET_X, rd32(c, obj + MAP_OFFSET_X) + SLIDE_X);
        wr32(c, obj + MAP_OFFSET_Y, rd32(c, obj + MAP_OFFSET_Y) + SLIDE_Y);
        const int16_t k = int16_t(whole(c, obj + MAP_COUNTER) + 16);
        // Held at 256, which the drawing above treats as gone. The low byte of 256 is 0, so
        // without that test the branch would reappear at zoom 0.
        wr16(c, obj + MAP_COUNTER, uint16_t(k > 256 ? 256 : k));
    }
    return stay_or_free(c, obj);
}

namespace {
// Each state address needs both a wrapper here and a row in the table below.
TQ_WRAP_OBJ(118358, Obj_118358_Tick)
TQ_WRAP_OBJ(118486, Obj_118486_Tick)
TQ_WRAP_OBJ(118494, Obj_118494_Tick)
TQ_WRAP_OBJ(118602, Obj_118602_Tick)
TQ_WRAP_OBJ(1186C4, Obj_1186C4_Tick)
TQ_WRAP_OBJ(1187DE, Obj_1187DE_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(118358), TQ_ROW_OBJ(118486), TQ_ROW_OBJ(118494),
    TQ_ROW_OBJ(118602), TQ_ROW_OBJ(1186C4), TQ_ROW_OBJ(1187DE),
};
}  // namespace

const tq_native_group_t tq_rows_obj_118358 = {"obj_118358", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
