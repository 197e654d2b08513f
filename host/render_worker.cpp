/*
 * Renders snapshots into pixels on a worker thread, and works out where the picture and the texts
 * over it go. The worker sleeps until a snapshot is pending, renders it with the mutex released
 * and swaps the result into `published_`, from which take_picture swaps it out. The handoff mutex
 * guards the flags and the published picture with its scale and time, while `busy` protects the
 * snapshot during the unlocked render. The layout functions keep no state and need no worker.
 */
#include "host/render_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "board/vq_video.h"
#include "host/hd_upscale.h"

AsyncRender::AsyncRender(const vq_machine_t* machine) : machine_(machine) {
    // Started in the body, once every member is initialised, because run() uses them at once.
    thread_ = std::thread([this] { run(); });
}

AsyncRender::~AsyncRender() { stop(); }

void AsyncRender::stop() {
    // After one join the thread is no longer joinable, so the destructor's call does nothing when
    // stop() has already run.
    if (!thread_.joinable()) return;
    {
        // Setting the flag under the mutex keeps it from falling between the worker's test and its
        // sleep, where the wake would be lost and the join would hang.
        std::lock_guard lock(handoff.mutex);
        stop_ = true;
    }
    handoff.wake.notify_all();
    thread_.join();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint32_t>().swap(published_);
}

bool AsyncRender::take_picture(std::vector<uint32_t>& pixels, int32_t* scale, double* render_ms) {
    std::lock_guard lock(handoff.mutex);
    if (!ready_) return false;
    // The caller's old buffer goes back into circulation with whatever size it had; run() resizes
    // it before drawing.
    pixels.swap(published_);
    *scale = produced_scale_;
    *render_ms = render_ms_;
    ready_ = false;
    return true;
}

void AsyncRender::run() {
    std::vector<uint32_t> scratch(size_t(TQ_PICTURE_W) * TQ_PICTURE_H);
    std::vector<uint32_t> out;
    std::unique_lock lock(handoff.mutex);
    for (;;) {
        // The condition is tested before sleeping, so an offer made before the worker first gets
        // here is not missed.
        handoff.wake.wait(lock, [this] { return stop_ || handoff.pending; });
        if (stop_) return;
        handoff.pending = false;
        const bool hd = handoff.hd;
        const int32_t scale = tq_effective_scale(handoff.requested_scale, hd);
        lock.unlock();

        // While busy is set the snapshot is ours alone.
        out.resize(size_t(TQ_PICTURE_W * scale) * size_t(TQ_PICTURE_H * scale));
        // The view points into the snapshot instead of copying it, so it holds only until `busy`
        // is cleared below.
        const vqv_view_t view = tq_view_from_snapshot(machine_, handoff.snapshot);
        const auto t0 = std::chrono::steady_clock::now();
        if (hd) {
            vqv_render(&view, scratch.data(), 1);
            tq_hd_upscale(scratch.data(), TQ_PICTURE_W, TQ_PICTURE_H, out.data(), scale);
        } else {
            vqv_render(&view, out.data(), scale);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

        lock.lock();
        // Stored under the same lock as the swap, so take_picture cannot pair a picture with
        // another one's scale.
        produced_scale_ = scale;
        // A picture the main thread has not taken yet is replaced by this newer one.
        published_.swap(out);
        handoff.busy = false;
        ready_ = true;
        render_ms_ = ms;
    }
}

// --- presentation -------------------------------------------------------------

TextureChange tq_texture_change(int32_t texture_scale, bool texture_hd, int32_t render_scale, bool hd) {
    // Compares effective scales: turning HD on at render scale 1 goes from 1 to 2 and remakes the
    // texture, while at 2 only the flag changes.
    if (tq_effective_scale(render_scale, hd) != texture_scale) return TextureChange::remake;
    return hd != texture_hd ? TextureChange::hd_flag : TextureChange::none;
}

SDL_FRect tq_game_rect(int32_t aspect, int32_t w_out, int32_t h_out) {
    const float W = float(w_out), H = float(h_out);
    // Fits a picture of the given width:height into the output.
    auto fit = [&](float ratio, float& w, float& h) {
        // Takes the full width first and falls back to the full height: 4:3 on 1920x1080 gives
        // 1920x1440, too tall, so it becomes 1440x1080.
        w = W;
        h = W / ratio;
        if (h > H) {
            h = H;
            w = H * ratio;
        }
    };
    float w = W, h = H;
    switch (aspect) {
        case 0: fit(1.3333334f, w, h); break;
        case 1: {
            fit(1.3793104f, w, h);
            // On 1920x1080 the whole multiples are 6 across and 4 down, so 4 is used: 1280x928,
            // placed at 320, 76.
            const int32_t n = std::min(w_out / TQ_PICTURE_W, h_out / TQ_PICTURE_H);
            if (n >= 1) {
                w = float(TQ_PICTURE_W * n);
                h = float(TQ_PICTURE_H * n);
            }
            break;
        }
        default: break;  // stretch over the whole output
    }
    return SDL_FRect{(W - w) * 0.5f, (H - h) * 0.5f, w, h};
}

int32_t tq_overlay_scale(int32_t h) { return h >= 360 ? h / 360 : 1; }

const char* const tq_notice_text = "Requires your own original copy of the game (ROM not included)";

namespace {

constexpr int32_t kGlyph = 8;         // pixels of a character, unscaled
constexpr int32_t kNoticeMargin = 4;  // from the picture's edges, unscaled
constexpr int32_t kNoticeLeading = 10;

// The words of `text` in lines of at most `width` characters; a longer word stands alone.
std::vector<std::string> wrap_words(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The 1 is the joining space. A width of 0 puts each word on its own line.
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace

NoticeLayout tq_notice_layout(const SDL_FRect& game, int32_t h) {
    NoticeLayout layout;
    for (int32_t scale = tq_overlay_scale(h); scale >= 1; --scale) {
        const float room = game.w - float(2 * kNoticeMargin * scale);
        // The test also keeps a negative float from being converted to size_t, which is undefined.
        // A picture 1440 wide at scale 3 leaves 1416 pixels, or 59 characters of 24, so the
        // 62-character notice takes two lines.
        const size_t width = room > 0 ? size_t(room / float(kGlyph * scale)) : 0;
        std::vector<std::string> lines = wrap_words(tq_notice_text, width);
        if (lines.size() > 2 && scale > 1) continue;
        layout.scale = scale;
        const float bottom = game.y + game.h - float(kNoticeMargin * scale);
        const float step = float(kNoticeLeading * scale);
        // Counts up from the bottom so that the last line's characters end on the margin; two
        // lines at scale 3 start 54 pixels above it.
        float y = bottom - float(kGlyph * scale) - step * float(lines.size() - 1);
        for (std::string& line : lines) {
            layout.lines.push_back({std::move(line), game.x + float(kNoticeMargin * scale), y});
            y += step;
        }
        break;
    }
    return layout;
}

void tq_telemetry_inputs(GameTelemetry& t, uint32_t input_word, uint8_t coin_byte) {
    const uint32_t buttons = input_word & 0xFFFF, directions = input_word >> 16;
    // A clear bit means held: with an input word of 0xFFFEFFFF only `up` is set.
    auto held = [](uint32_t word, int bit) { return (word >> bit & 1) == 0; };
    t.up = held(directions, 0);
    t.down = held(directions, 1);
    t.left = held(directions, 2);
    t.right = held(directions, 3);
    t.button1 = held(buttons, 0);
    t.button2 = held(buttons, 1);
    t.button3 = held(buttons, 2);
    t.button4 = held(buttons, 3);
    t.start = held(buttons, 12);
    t.coin = held(coin_byte, 4);
}

std::string tq_fps_text(double fps, const char* renderer, bool hd, bool remaster) {
    char text[128];
    // A null renderer name becomes an empty string, since %s must not be given null.
    std::snprintf(text, sizeof text, "%.1f fps %s%s%s", fps, renderer ? renderer : "", hd ? " HD" : "",
                  remaster ? " RMST" : "");
    return text;
}
