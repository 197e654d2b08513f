/*
 * Gathers what a render reads, either as pointers into the machine's own arrays or as pointers
 * into a copy that stays still while emulation goes on. Both kinds of view take the graphics ROM
 * pointers from the machine, so it must outlive them, and so must the RAM behind them. For the
 * worker, tq_render_offer fills the snapshot under the handoff mutex and raises the flags that
 * AsyncRender::run waits for.
 */
#include "host/render_view.h"

#include <algorithm>
#include <cstring>

#include "board/vq.h"

// Seven byte arrays make 294,912 bytes and the eight control words 32 more, so padding or an added
// field stops the build.
static_assert(sizeof(RenderSnapshot) == 294944, "the snapshot is the video memory, nothing more");

namespace {

// Graphics ROM regions of the board.
constexpr int kSpriteGfxLo = 1;
constexpr int kSpriteGfxHi = 2;
constexpr int kTileGfxLo = 3;
constexpr int kTileGfxHi = 4;

vqv_view_t gfx_view(const vq_machine_t* m) {
    vqv_view_t v{};
    v.tile_gfx_lo = m->regions[kTileGfxLo].data;
    v.tile_gfx_hi = m->regions[kTileGfxHi].data;
    v.sprite_gfx_lo = m->regions[kSpriteGfxLo].data;
    v.sprite_gfx_hi = m->regions[kSpriteGfxHi].data;
    return v;
}

}  // namespace

int32_t tq_effective_scale(int32_t render_scale, bool hd) {
    return hd ? std::max(2, render_scale) : render_scale;
}

vqv_view_t tq_view_from_snapshot(const vq_machine_t* m, const RenderSnapshot& s) {
    vqv_view_t v = gfx_view(m);
    v.palette = s.palette;
    v.sprite_ram = s.sprite;
    v.pf_ram = s.playfield;
    v.text_ram = s.text;
    v.char_ram = s.chr;
    v.line_ram = s.line;
    v.pivot_ram = s.pivot;
    v.ctrl = s.ctrl;
    return v;
}

vqv_view_t tq_view_from_machine(const vq_machine_t* m, const uint8_t* sprite_ram) {
    vqv_view_t v = gfx_view(m);
    v.palette = m->video.palette;
    v.sprite_ram = sprite_ram;
    v.pf_ram = m->video.playfield;
    v.text_ram = m->video.text;
    v.char_ram = m->video.chr;
    v.line_ram = m->video.line;
    v.pivot_ram = m->video.pivot;
    v.ctrl = m->ctrl;
    return v;
}

void tq_snapshot_fill(RenderSnapshot& s, const vq_machine_t* m, const uint8_t* sprite_ram) {
    const vq_video_t& v = m->video;
    std::memcpy(s.palette, v.palette, sizeof s.palette);
    // Each size is the destination's, so `sprite_ram` must have 0x10000 readable bytes.
    std::memcpy(s.sprite, sprite_ram, sizeof s.sprite);
    std::memcpy(s.playfield, v.playfield, sizeof s.playfield);
    std::memcpy(s.text, v.text, sizeof s.text);
    std::memcpy(s.chr, v.chr, sizeof s.chr);
    std::memcpy(s.line, v.line, sizeof s.line);
    std::memcpy(s.pivot, v.pivot, sizeof s.pivot);
    std::memcpy(s.ctrl, m->ctrl, sizeof s.ctrl);
}

bool tq_render_offer(RenderHandoff& h, const vq_machine_t* m, const uint8_t* sprite_ram, int32_t scale,
                     bool hd) {
    std::lock_guard lock(h.mutex);
    // The worker renders with the mutex released, so a busy worker costs the caller a dropped
    // frame, not a wait.
    if (h.busy) return false;
    tq_snapshot_fill(h.snapshot, m, sprite_ram);
    h.requested_scale = scale;
    h.hd = hd;
    h.pending = true;
    // Stays set after the worker clears `pending`, which keeps a later offer from overwriting the
    // snapshot during the render.
    h.busy = true;
    h.wake.notify_all();
    return true;
}
