#pragma once
// What the video renderer reads, gathered from a snapshot of video memory (the render
// worker's) or straight from the machine (the headless runner's), and the emulation
// thread's side of the hand-over to the render worker.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "board/vq_video.h"

struct vq_machine_t;

// One frame's video memory, in the order the worker keeps it (294,944 bytes).
struct RenderSnapshot {
    uint8_t palette[0x8000];
    uint8_t sprite[0x10000];
    uint8_t playfield[0xC000];
    uint8_t text[0x2000];
    uint8_t chr[0x2000];
    uint8_t line[0x10000];
    uint8_t pivot[0x10000];
    uint32_t ctrl[8];
};

// The scale a picture is made at: the HD path renders at scale 1 and enlarges by at
// least two.
int32_t tq_effective_scale(int32_t render_scale, bool hd);

// The four graphics ROM regions come from the machine, which outlives every render; the
// RAM arrays from the snapshot.
vqv_view_t tq_view_from_snapshot(const vq_machine_t* m, const RenderSnapshot& s);
// The machine's own arrays, with sprite RAM taken from `sprite_ram` (a lagged copy).
vqv_view_t tq_view_from_machine(const vq_machine_t* m, const uint8_t* sprite_ram);
// Copies the machine's video memory, with `sprite_ram` in place of its sprite RAM.
void tq_snapshot_fill(RenderSnapshot& s, const vq_machine_t* m, const uint8_t* sprite_ram);

// The render worker's hand-over: the emulation thread writes the snapshot only while the
// worker is not busy, under the mutex, and wakes it.
struct RenderHandoff {
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;  // a snapshot waits to be rendered
    bool busy = false;     // the worker owns the snapshot until it has rendered it
    bool hd = false;
    int32_t requested_scale = 1;
    RenderSnapshot snapshot{};
};

// Offers the current frame: false (nothing copied) while the worker is busy.
bool tq_render_offer(RenderHandoff& h, const vq_machine_t* m, const uint8_t* sprite_ram, int32_t scale,
                     bool hd);
