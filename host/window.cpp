/*
 * Runs the windowed game: opens window and sound, starts a render worker and an emulation thread,
 * then loops on the main thread until the input state stops running. Each pass turns events into
 * input words stored for the emulation thread, takes a finished picture from the worker into a
 * texture, and redraws when there is reason to. Game holds what both sides use, and telemetry
 * crosses under its own mutex. At the end the emulation thread is joined before the machine is
 * saved and freed, and video closes last.
 */
#include "host/window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "bezel/bezel.h"
#include "bezel/telemetry.h"
#include "board/tq_file.h"
#include "board/vq.h"
#include "host/audio_stream.h"
#include "host/emulation.h"
#include "host/gamepad.h"
#include "host/input_map.h"
#include "host/menu.h"
#include "host/render_worker.h"
#include "host/sdl_layer.h"
#include "host/startup.h"
#include "host/tq_format.h"

namespace {

// Counted down by draw, so passes of the loop that draw nothing do not shorten the notice.
constexpr int32_t kNoticeFrames = 480;
constexpr uint64_t kSecondNs = 1'000'000'000;
// measure returns while the elapsed time is at or below this, so a status line is due once a full
// 10,000,000,000 ns have gone by.
constexpr uint64_t kStatusIntervalNs = 9'999'999'999;
// Drawn frames of the menu screenshot: the menu opens at the first, the shot is the second.
constexpr int32_t kShotMenuFrame = 90;
constexpr int32_t kShotFrame = 100;
constexpr int32_t kAudioRate = 48000;
constexpr int32_t kAudioChannels = 2;

// The bezel's view of the game: stepped on the emulation thread, copied whole to the
// main thread under the mutex.
struct TelemetryShare {
    std::mutex mutex;
    GameTelemetry work;    // emulation thread only
    GameTelemetry shared;  // mutex
};

struct Game {
    Game(vq_machine_t* machine, Settings& s) : m(machine), settings(s) {}

    vq_machine_t* m;
    Settings& settings;
    bool handheld = false;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    const char* renderer_name = nullptr;
    TqAudioStream* audio = nullptr;
    // When sound opens, shared.audio_stream points at this member, so it has to stay in place
    // until the emulation thread is joined.
    EmuAudioStream audio_ops;
    EmuClock clock{[] { return int64_t(tqsdl_ticks_ns()); },
                   [](int64_t ns) { tqsdl_delay_ns(uint64_t(std::max<int64_t>(ns, 0))); }};

    EmulationShared shared;
    TelemetryShare telemetry;
    std::unique_ptr<AsyncRender> worker;
    std::thread emulation;

    InputState input;
    // Filled by handle_events, then read by both publish and draw, so the bezel shows the same
    // inputs that the game is given.
    InputWords published;
    MenuUI menu;
    BezelRenderer bezel;

    SDL_Texture* texture = nullptr;
    int32_t texture_scale = 0;  // 0 until the first pass makes one
    bool texture_hd = false;
    std::vector<uint32_t> pixels;

    uint64_t t0 = 0;
    uint64_t last_fps_time = 0;
    double fps = 0;
    uint64_t interval_start = 0;
    StatusInterval interval;
    int32_t notice = kNoticeFrames;
    bool first_pass = true;
    const char* menu_shot = nullptr;  // TQ_MENU_SHOT
    int32_t shot_frames = 0;
    bool shot_failed = false;  // the shot asked for was not saved: the run failed
};

double ms_since(uint64_t start) { return double(tqsdl_ticks_ns() - start) / 1e6; }

void add_timing(double ms, double& sum, double& max) {
    sum += ms;
    max = std::max(max, ms);
}

// --- start-up -------------------------------------------------------------------

bool init_sdl() {
    tqsdl_gamepad_hints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    // Without sound or pads the game still plays: the audio stream reports its own
    // failure when it cannot open, and the keyboard still works.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "gamepads unavailable: %s\n", SDL_GetError());
    return true;
}

bool open_window(Game& g, const WindowChoice& choice) {
    const Settings& s = g.settings;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const std::string title = std::string("Tessarine ") + tq_version;
    // The width multiplies before it divides to keep the 16:9 shape in whole numbers: scale 3
    // gives 1280x720, scale 2 gives 853x480. Dividing first would give 852 at scale 2.
    g.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                s.window_scale * 1280 / 3, s.window_scale * 240, flags);
    // A failed window leaves the renderer null, so the one test below covers both failures.
    // Whatever was created stays in Game for close_video to destroy.
    if (g.window) g.renderer = tq_choose_renderer(g.window, choice.renderers);
    if (!g.renderer) {
        std::fprintf(stderr, "window failed: %s\n", SDL_GetError());
        return false;
    }
    g.renderer_name = tqsdl_renderer_name(g.renderer);
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(g.window, &ww, &wh);
    tqsdl_output_size(g.renderer, &ow, &oh);
    std::fprintf(stderr, "video driver %s, renderer %s, window %dx%d, output %dx%d\n",
                 tqsdl_current_video_driver(), g.renderer_name ? g.renderer_name : "?", ww, wh, ow, oh);
    SDL_RenderSetVSync(g.renderer, g.handheld ? 1 : 0);
    if (s.fullscreen) SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

void open_audio(Game& g) {
    g.audio = tqsdl_open_audio_stream(kAudioRate, kAudioChannels);
    if (g.audio) {
        tqsdl_resume_audio_stream_device(g.audio);
        TqAudioStream* a = g.audio;
        // The callbacks capture the stream pointer by value and do not own it; shut_down destroys
        // the stream only after the thread that may call them has ended.
        g.audio_ops = EmuAudioStream{
            [a] { tqsdl_pause_audio_stream_device(a); },
            [a] { tqsdl_resume_audio_stream_device(a); },
            [a] { return tqsdl_audio_stream_queued(a); },
            [a](float ratio) { tqsdl_set_audio_stream_ratio(a, ratio); },
            [a](const int16_t* samples, int32_t bytes) { tqsdl_put_audio_stream_data(a, samples, bytes); },
        };
        g.shared.audio_stream = &g.audio_ops;
    } else {
        std::fprintf(stderr, "audio unavailable: %s\n", SDL_GetError());
    }
    // Stored whether or not sound opened, and before start_threads, so the emulation thread finds
    // it settled. The reference serves the message below.
    const AudioRateControl& rc = g.shared.rate_control =
        tq_rate_control_from_env(std::getenv("TQ_AUDIO_CTRL"), std::getenv("TQ_AUDIO_TARGET_MS"));
    g.t0 = g.last_fps_time = g.interval_start = tqsdl_ticks_ns();
    // Said only of sound that plays: after "audio unavailable" it would read as if it did.
    if (g.audio)
        std::fprintf(stderr, "audio: driver %s, rate control %s, target %.0f ms, cap %.0f ms\n",
                     tqsdl_current_audio_driver(), rc.enabled ? "on" : "off", rc.target_ms, rc.cap_ms);
}

// Everything the emulation thread needs is filled in before the std::thread is created on the last
// line. Thread creation orders those writes before the thread's first read, so fields such as
// presses, render and telemetry_step need no lock here; setting them later would be a race.
void start_threads(Game& g) {
    EmulationShared& s = g.shared;
    const Settings& set = g.settings;
    s.volume = set.volume;
    s.boost = set.boost_db;
    s.remaster = set.audio_remaster;
    s.render_scale = set.render_scale;
    s.hd = set.hd_textures;
    TelemetryShare& t = g.telemetry;
    s.telemetry_step = [&t](const uint8_t* wram) {
        // The update works on the thread's own copy without the lock, which is held just for the
        // assignment, so the main thread waits for a copy and not for the whole update.
        update_telemetry(wram, t.work);
        std::lock_guard lock(t.mutex);
        t.shared = t.work;
    };

    // The worker must exist first, because the emulation thread is handed the address of its
    // handoff.
    g.worker = std::make_unique<AsyncRender>(g.m);
    s.render = &g.worker->handoff;
    if (const char* presses = std::getenv("TQ_PRESS")) s.presses = tq_press_parse_list(presses);
    g.emulation = std::thread([&g] { tq_emulation_thread(g.shared, g.m, g.clock); });
}

// --- events and inputs ------------------------------------------------------------

void follow_fullscreen(Game& g) {
    SDL_SetWindowFullscreen(g.window, g.settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void apply(Game& g, InputEffect effect) {
    if (tq_menu_follow_input(g.menu, g.input, g.settings, effect)) follow_fullscreen(g);
}

// Events are drained before the keyboard and pads are read, since SDL's keyboard array changes as
// events are pumped. Reading it first would map the keys of the previous pass. event_seen is
// cleared up front so that main_pass judges this pass alone.
void handle_events(Game& g) {
    InputState& in = g.input;
    in.event_seen = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) apply(g, tq_input_event(in, e, tqsdl_ticks_ns()));
    int key_count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&key_count);
    PadState pads[TQ_PLAYER_PADS];
    const int32_t pad_count = tq_input_read_pads(in, pads);
    g.published = tq_input_map(in, keys, key_count, pads, pad_count, tqsdl_ticks_ns());
}

// The render scale is left out on purpose of order: it goes through publish_scale, after
// follow_scale has dealt with the texture for it.
void publish(Game& g) {
    EmulationShared& s = g.shared;
    const Settings& set = g.settings;
    s.input_word.exchange(g.published.word());
    s.coin_byte.exchange(g.published.coin);
    s.paused.exchange(tq_input_paused(g.input));
    s.volume.exchange(set.volume);
    s.boost.exchange(set.boost_db);
    s.remaster.exchange(set.audio_remaster);
    s.hd.exchange(set.hd_textures);
}

// --- the frame ----------------------------------------------------------------------

void measure(Game& g, uint64_t now) {
    if (now - g.last_fps_time > kSecondNs) {
        // Reading and zeroing the counter in one step loses no frame counted in between. Dividing
        // by the real elapsed time corrects for a late pass: 61 frames in 1.02 s show as 59.8 fps,
        // not 61.
        g.fps = double(g.shared.frame_counter.exchange(0)) * 1e9 / double(now - g.last_fps_time);
        g.last_fps_time = now;
    }
    if (now - g.interval_start <= kStatusIntervalNs) return;
    const StatusFigures figures{double(now - g.t0) / 1e9,         g.fps,
                                int64_t(now - g.interval_start),  g.settings.render_scale,
                                g.shared.sound_ring_level.load(), g.shared.native_calls.load(),
                                g.shared.native_bailouts.load()};
    // Printed after the audio mutex is released: a slow console must not stall the sound.
    const std::string line = tq_status_line_take(g.shared, figures, g.interval);
    std::fputs(line.c_str(), stderr);
    // Restarts from now rather than from the planned moment, so a long stall leads to one line
    // over a longer interval and not to several in a row.
    g.interval_start = now;
}

void publish_scale(Game& g) {
    g.shared.render_scale.exchange(g.settings.render_scale);
    g.shared.hd.exchange(g.settings.hd_textures);
    // Raised last, so that whoever finds the request also finds the scale and texture choice it
    // was made for.
    g.shared.force_render.exchange(true);
}

// A new scale needs a new texture; the worker is asked for the current state at that
// scale, since pictures of the old one will be discarded.
void follow_scale(Game& g) {
    const bool hd = g.settings.hd_textures;
    const TextureChange change =
        tq_texture_change(g.texture_scale, g.texture_hd, g.settings.render_scale, hd);
    if (change == TextureChange::none) return;
    // Recorded for any change, not just a remake, because the next pass compares the setting with
    // this value to decide whether something changed.
    g.texture_hd = hd;
    if (change == TextureChange::remake) {
        const int32_t scale = tq_effective_scale(g.settings.render_scale, hd);
        if (g.texture) SDL_DestroyTexture(g.texture);
        const int32_t w = TQ_PICTURE_W * scale, h = TQ_PICTURE_H * scale;
        g.texture = tqsdl_create_texture(g.renderer, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (g.texture) {
            // A new texture's contents are undefined, and draw may show it before the worker
            // delivers a picture at the new scale, so it starts out black.
            const std::vector<uint32_t> black(size_t(w) * size_t(h), 0);
            SDL_UpdateTexture(g.texture, nullptr, black.data(), w * 4);
        } else {
            std::fprintf(stderr, "texture %dx%d failed: %s\n", w, h, SDL_GetError());
        }
        // Noted even when creation failed. Otherwise the next pass would see the same difference,
        // try again and print the error on each pass; with a null texture the game goes on without
        // its picture.
        g.texture_scale = scale;
    }
    publish_scale(g);
}

// True when a picture came from the worker.
bool take_picture(Game& g) {
    int32_t scale = 0;
    double render_ms = 0;
    if (!g.worker->take_picture(g.pixels, &scale, &render_ms)) return false;
    double upload_ms = 0;
    // A picture begun before a scale change can still arrive and would not fit the new texture. It
    // is dropped here but still counted, with an upload time of 0 ms, and the caller still
    // redraws. The pitch is in bytes, four per pixel, so it grows with the scale.
    if (scale == g.texture_scale && g.texture) {
        const uint64_t start = tqsdl_ticks_ns();
        SDL_UpdateTexture(g.texture, nullptr, g.pixels.data(), TQ_PICTURE_W * 4 * scale);
        upload_ms = ms_since(start);
    }
    StatusInterval& i = g.interval;
    ++i.pictures;
    add_timing(upload_ms, i.upload_sum_ms, i.upload_max_ms);
    add_timing(render_ms, i.render_sum_ms, i.render_max_ms);
    return true;
}

void overlay_text(SDL_Renderer* r, int32_t scale, float x, float y, SDL_Color c, const char* text) {
    // Positions are multiplied by this scale too, so callers pass them in text units. It is set
    // back to 1 afterwards because the rest of the drawing works in output pixels.
    tqsdl_set_render_scale(r, float(scale), float(scale));
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    tqsdl_debug_text(r, x, y, text);
    tqsdl_set_render_scale(r, 1, 1);
}

void draw(Game& g, uint64_t now, int32_t w, int32_t h) {
    const Settings& s = g.settings;
    SDL_Renderer* r = g.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);

    const BezelConfig config{s.bezel, s.bezel_controls, s.bezel_hud, s.scanlines};
    const SDL_FRect game = g.bezel.is_active(w, h, config) ? g.bezel.compute_game_rect(w, h, config)
                                                           : tq_game_rect(s.aspect, w, h);
    if (g.texture) {
        tqsdl_set_texture_scale_mode(g.texture, s.linear ? TqScaleMode::linear : TqScaleMode::nearest);
        tqsdl_render_texture(r, g.texture, &game);
    }

    GameTelemetry t;
    {
        std::lock_guard lock(g.telemetry.mutex);
        // Copied under the lock and drawn after it is released, so the emulation thread is not
        // held up by the bezel's drawing.
        t = g.telemetry.shared;
    }
    // Inputs come from the words mapped in this pass on the main thread, not from the emulation
    // thread's copy.
    tq_telemetry_inputs(t, g.published.word(), g.published.coin);
    g.bezel.render(r, w, h, game, t, config, float(double(now - g.t0) / 1e9));

    const int32_t scale = tq_overlay_scale(h);
    if (g.notice > 0) {
        --g.notice;
        // Inside the picture: around it lie the bezel's panels and stripes.
        const NoticeLayout notice = tq_notice_layout(game, h);
        // The layout is in pixels and overlay_text scales positions again, hence the division: at
        // scale 3, x 30 is passed as 10 and lands on pixel 30.
        const float unit = float(notice.scale);
        for (const NoticeLine& line : notice.lines)
            overlay_text(r, notice.scale, line.x / unit, line.y / unit, {255, 255, 255, 255},
                         line.text.c_str());
    }
    if (s.show_fps)
        overlay_text(r, scale, 4, 4, {255, 255, 0, 255},
                     tq_fps_text(g.fps, g.renderer_name, s.hd_textures, s.audio_remaster).c_str());
    // Drawn last so that the menu lies over the picture, the bezel and the other text.
    if (g.input.menu_open) g.menu.render(r, w, h, s, tq_version);
}

// The menu screenshot: the menu opens at one drawn frame and the frame ten later is
// saved, after which the program ends normally. False when this frame is already
// presented.
bool menu_shot(Game& g) {
    if (!g.menu_shot) return true;
    ++g.shot_frames;
    if (g.shot_frames == kShotMenuFrame) {
        // This frame was drawn without the menu, so it is shown as it is; the menu is first drawn
        // in the next one. False tells main_pass not to present a second time.
        SDL_RenderPresent(g.renderer);
        g.input.menu_open = true;
        g.menu.open();
        return false;
    }
    if (g.shot_frames == kShotFrame) {
        // Saved between drawing and presenting, since the back buffer's contents are undefined
        // after a present. The frame is still presented, and clearing running ends the loop
        // through the normal shut-down.
        g.shot_failed = tqsdl_save_target_bmp(g.renderer, g.menu_shot) != 0;
        if (g.shot_failed)
            std::fprintf(stderr, "menu shot %s failed: %s\n", tq_shown_path(g.menu_shot).c_str(),
                         SDL_GetError());
        g.input.running = false;
    }
    return true;
}

void present(Game& g) {
    const uint64_t start = tqsdl_ticks_ns();
    SDL_RenderPresent(g.renderer);
    StatusInterval& i = g.interval;
    ++i.presented;
    // With vsync on, the time includes the wait for the display, so a high figure need not mean
    // slow drawing.
    add_timing(ms_since(start), i.present_sum_ms, i.present_max_ms);
}

// Output size in pixels; the window's when the renderer reports none.
void output_size(Game& g, int32_t& w, int32_t& h) {
    tqsdl_output_size(g.renderer, &w, &h);
    if (w < 1 || h < 1) SDL_GetWindowSize(g.window, &w, &h);
}

// One turn of the loop. Inputs are published before anything slow happens, and the texture follows
// the scale before a picture is taken, so that a picture at the new scale is not turned away by
// the old texture.
void main_pass(Game& g) {
    handle_events(g);
    publish(g);
    const uint64_t now = tqsdl_ticks_ns();
    measure(g, now);
    follow_scale(g);
    const bool picture = take_picture(g);
    const bool paused = tq_input_paused(g.input);
    const bool first = std::exchange(g.first_pass, false);
    // Without a new picture the pass draws just for an event, a pause or the very first turn.
    // Sleeping 1 ms otherwise keeps the loop from using a whole core while it waits for the
    // worker.
    if (!picture && !paused && !g.input.event_seen && !first) {
        SDL_Delay(1);
        return;
    }

    int32_t w = 0, h = 0;
    output_size(g, w, h);
    // A minimised window has nothing to show; keep the loop from spinning meanwhile.
    if (w < 1 || h < 1 || (SDL_GetWindowFlags(g.window) & SDL_WINDOW_MINIMIZED)) {
        SDL_Delay(8);
        return;
    }
    draw(g, now, w, h);
    if (menu_shot(g)) present(g);
    // A paused pass draws without waiting for a picture, so something must slow it down. On a
    // handheld that is the vsync asked for in open_window; elsewhere it is this sleep.
    if (paused && !g.handheld) SDL_Delay(8);
}

// --- present benchmark ------------------------------------------------------------

struct BenchRun {
    bool vsync;
    int32_t rest_ms;
};

void bench_run(Game& g, SDL_Texture* texture, std::vector<uint32_t>& picture, BenchRun run) {
    constexpr int32_t kFrames = 240;
    constexpr double kLongMs = 25;
    SDL_RenderSetVSync(g.renderer, run.vsync ? 1 : 0);
    const uint64_t start = tqsdl_ticks_ns();
    double sum = 0, max = 0;
    int32_t long_presents = 0;
    const SDL_FRect target{0, 0, 720, 480};
    // j is a pixel index as well as the frame counter: 240 steps of 7 touch indices 0 to 1673, one
    // pixel per frame, so each upload carries changed data.
    for (int32_t j = 0; j < kFrames * 7; j += 7) {
        SDL_Event e;
        // Events are taken and ignored to keep the window responsive, so a request to close it has
        // no effect until the benchmark is over.
        while (SDL_PollEvent(&e)) {}
        picture[size_t(j)] ^= 0xFFFFFF00u;
        SDL_UpdateTexture(texture, nullptr, picture.data(), TQ_PICTURE_W * 4);
        SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
        SDL_RenderClear(g.renderer);
        tqsdl_render_texture(g.renderer, texture, &target);
        const uint64_t p = tqsdl_ticks_ns();
        SDL_RenderPresent(g.renderer);
        const double ms = ms_since(p);
        add_timing(ms, sum, max);
        long_presents += ms > kLongMs;
        if (run.rest_ms > 0) tqsdl_delay_ns(uint64_t(run.rest_ms) * 1'000'000);
    }
    // The rate covers the whole loop with its uploads and rests, while the average covers
    // SDL_RenderPresent alone: 240 frames in 4000 ms give 60.0 fps whatever the present average
    // is.
    std::fprintf(stderr,
                 "present bench: vsync %d delay-after-present %.0f ms -> %.1f fps, present avg %.1f ms "
                 "max %.1f, >25ms: %d/%d\n",
                 run.vsync ? 1 : 0, double(run.rest_ms), kFrames * 1000.0 / ms_since(start), sum / kFrames,
                 max, long_presents, kFrames);
}

void present_bench(Game& g) {
    SDL_Texture* texture =
        tqsdl_create_texture(g.renderer, SDL_TEXTUREACCESS_STREAMING, TQ_PICTURE_W, TQ_PICTURE_H);
    if (!texture) {
        std::fprintf(stderr, "texture %dx%d failed: %s\n", TQ_PICTURE_W, TQ_PICTURE_H, SDL_GetError());
        return;
    }
    std::vector<uint32_t> picture(size_t(TQ_PICTURE_W) * TQ_PICTURE_H, 0xFF8040FFu);
    // Eight runs with vsync rest 0, 2, 4 and so on up to 14 ms after each present; the two that
    // follow repeat rests of 0 and 8 ms without vsync for comparison.
    for (int32_t k = 0; k < 8; ++k) bench_run(g, texture, picture, {true, 2 * k});
    bench_run(g, texture, picture, {false, 0});
    bench_run(g, texture, picture, {false, 8});
    SDL_DestroyTexture(texture);
}

// --- shut-down --------------------------------------------------------------------

void close_video(Game& g) {
    g.bezel.release();
    if (g.texture) SDL_DestroyTexture(g.texture);
    if (g.renderer) SDL_DestroyRenderer(g.renderer);
    if (g.window) SDL_DestroyWindow(g.window);
    SDL_Quit();
}

// Whether `what` was saved; when not, says so with the reason.
bool saved(int result, const char* what) {
    if (result == 0) return true;
    std::fprintf(stderr, "cannot save %s: %s\n", what, tq_file_strerror(errno));
    return false;
}

// The process exit code: 1 when eeprom.nv or settings.ini could not be saved, or the
// menu shot asked for was not. Each failure is said and the program still ends; the
// high scores of the run are lost, and the user must hear of that rather than find out
// next time.
int shut_down(Game& g, EepromFile& eeprom_file) {
    // The order matters. The emulation thread must end before the EEPROM is saved from the
    // machine, before the worker it hands work to is stopped and before its audio stream is
    // destroyed. The worker in turn must stop before the machine it was built on is freed.
    g.shared.quit = true;
    g.emulation.join();
    const bool eeprom = tq_eeprom_end(g.m, eeprom_file);
    g.worker->stop();
    tqsdl_destroy_audio_stream(g.audio);
    // Read while the window still exists, so the saved setting is the window's real state. The
    // desktop kind of fullscreen contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
    // kinds.
    g.settings.fullscreen = (SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN) != 0;
    // Kept in a variable so that a failed EEPROM save cannot short-circuit this one away.
    const bool settings = saved(g.settings.save("settings.ini"), "settings.ini");
    vq_free(g.m);
    close_video(g);
    return eeprom && settings && !g.shot_failed ? 0 : 1;
}

}  // namespace

// Tries the names from left to right and returns the first that opens. In "opengl,,software" the
// empty middle item is skipped. When none opens, or the list is empty or just "auto", SDL chooses,
// and its software renderer is the last resort; the result is null if that fails too.
SDL_Renderer* tq_choose_renderer(SDL_Window* window, const std::string& list) {
    const std::string items = list == "auto" ? std::string() : list;
    size_t begin = 0;
    while (begin < items.size()) {
        size_t end = items.find(',', begin);
        if (end == std::string::npos) end = items.size();
        const std::string item = items.substr(begin, end - begin);
        begin = end + 1;
        if (item.empty()) continue;
        if (item != "auto")
            if (SDL_Renderer* r = tqsdl_create_renderer(window, item.c_str())) return r;
        std::fprintf(stderr, "renderer '%s' unavailable: %s\n", tq_shown(item).c_str(), SDL_GetError());
    }
    if (SDL_Renderer* r = tqsdl_create_renderer(window, nullptr)) return r;
    return tqsdl_create_renderer(window, "software");
}

// Takes over the machine: each way out of here frees it, so the caller must not use it afterwards.
int tq_window_main(vq_machine_t* m, Settings& settings, EepromFile& eeprom, int argc, char** argv) {
    if (!init_sdl()) {
        vq_free(m);
        return 1;
    }
    Game g(m, settings);
    // Has to come before open_window, because the handheld choice can turn on the fullscreen
    // setting that the window is created with.
    const WindowChoice choice = tq_startup_window_choice(argc, argv, settings, std::getenv("TQ_RENDERER"));
    g.handheld = choice.handheld;
    if (!open_window(g, choice)) {
        vq_free(m);
        close_video(g);
        return 1;
    }
    open_audio(g);

    // Runs before any thread exists, so it can leave without shut_down, and neither the EEPROM nor
    // the settings are saved.
    if (std::getenv("TQ_PRESENT_BENCH")) {
        present_bench(g);
        tqsdl_destroy_audio_stream(g.audio);
        vq_free(m);
        close_video(g);
        return 0;
    }

    g.menu_shot = std::getenv("TQ_MENU_SHOT");
    start_threads(g);
    while (g.input.running) main_pass(g);
    return shut_down(g, eeprom);
}
