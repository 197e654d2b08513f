// The render worker and the presentation arithmetic of the main loop.
//
// The worker turns the snapshot the emulation thread hands over into a picture on its
// own thread. Three pixel buffers circulate (the worker's, the published one and the
// main thread's) and are only ever swapped under the mutex, never copied.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bezel/telemetry.h"
#include "host/render_view.h"

struct vq_machine_t;

inline constexpr int32_t TQ_PICTURE_W = 320;
inline constexpr int32_t TQ_PICTURE_H = 232;

class AsyncRender {
  public:
    // Starts the worker thread on the machine, whose graphics ROM it reads while it runs.
    explicit AsyncRender(const vq_machine_t* machine);
    ~AsyncRender();
    AsyncRender(const AsyncRender&) = delete;
    AsyncRender& operator=(const AsyncRender&) = delete;

    // The emulation thread's side of the hand-over (mutex, wake, pending, busy, scale,
    // HD and the snapshot).
    RenderHandoff handoff;

    // Main thread: when a finished picture waits, swaps it into `pixels` and gives its
    // scale and how long it took to make; false otherwise.
    bool take_picture(std::vector<uint32_t>& pixels, int32_t* scale, double* render_ms);
    // Ends the worker (abandoning a snapshot not yet started), joins it and frees its
    // buffers. Safe to call twice.
    void stop();

  private:
    void run();

    const vq_machine_t* machine_;
    bool ready_ = false;
    bool stop_ = false;
    int32_t produced_scale_ = 1;
    double render_ms_ = 0;
    std::vector<uint32_t> published_;
    std::thread thread_;
};

// --- presentation -------------------------------------------------------------

// Where the game picture goes on a W x H output without the bezel: aspect 0 fits 4:3,
// 1 the largest whole multiple of 320x232 (or the 320:232 fit when none fits), 2 the
// whole output. Centred.
SDL_FRect tq_game_rect(int32_t aspect, int32_t w, int32_t h);

// What the game texture does when the render scale or HD may have changed since it was
// made (`texture_scale` 0 before the first one): made anew when the effective scale
// differs, otherwise only the HD flag noted when it alone changed. Either change is
// published with a request for a picture at the new settings.
enum class TextureChange { none, hd_flag, remake };
TextureChange tq_texture_change(int32_t texture_scale, bool texture_hd, int32_t render_scale, bool hd);

// Enlargement of the notice and FPS texts: one step per 360 output lines.
int32_t tq_overlay_scale(int32_t h);

// The notice the window shows for its first frames: the game is not included.
extern const char* const tq_notice_text;

// Where the notice goes on an output of `h` lines whose game picture lies at `game`:
// inside the picture, along its bottom, clear of the bezel around it, at the largest
// enlargement up to tq_overlay_scale(h) at which it takes at most two lines of the
// picture's width (split between words), else at 1 in as many lines as it needs.
struct NoticeLine {
    std::string text;
    float x, y;  // top left, in output pixels
};
struct NoticeLayout {
    int32_t scale = 1;  // each character 8 x 8 pixels times this
    std::vector<NoticeLine> lines;
};
NoticeLayout tq_notice_layout(const SDL_FRect& game, int32_t h);

// Player 1's controls as the bezel shows them, from the published inputs (active low).
void tq_telemetry_inputs(GameTelemetry& t, uint32_t input_word, uint8_t coin_byte);

// The FPS overlay's text.
std::string tq_fps_text(double fps, const char* renderer, bool hd, bool remaster);
