/*
 * Turns key presses into changes of the Settings record and draws the result, both from the same
 * constant tables of tabs and items. tq_menu_follow_input hands a key to handle_key, which moves
 * tab and row, or finds the item under them and lets apply step its value through a member
 * pointer; handle_key carries out resume, reset and quit itself. render takes its strings from
 * item_text and help_text at each call, so it keeps no copy of a value. The notice and
 * quit_unsaved_ carry a failed save over to the next key.
 */
#include "host/menu.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include "board/tq_file.h"
#include "host/sdl_layer.h"

namespace {

// How an item shows its value and what Left, Right and Return do to it.
enum class Kind {
    flag,    // a bool shown by label, flipped by every step
    choice,  // an int lo..hi shown by label, cycled
    scale,   // the render scale, cycled 1..4 and shown as the scale in effect
    number,  // an int stepped and clamped to lo..hi, shown as a number
    resume,  // Return: save and close
    reset,   // Return: back to the defaults
    quit,    // Return: save and end the program
};

// One row of a tab. The kind tells which fields count: on/off settings fill flag, the int ones
// fill value, and the three actions leave both null, so look at kind before following either
// pointer.
struct Item {
    // Goes to snprintf for the value kinds, so its conversions must match what item_text passes:
    // %s for flag and choice, %d for number, three %lld for scale. A literal percent sign is
    // doubled here but not in help, which is drawn as it stands.
    const char* format;
    const char* help;
    Kind kind;
    bool Settings::*flag = nullptr;
    int Settings::*value = nullptr;
    int lo = 0, hi = 0, step = 0;
    std::span<const char* const> labels = {};  // by value - lo; flags: off, on
};

struct Tab {
    const char* title;
    std::span<const Item> items;
};

constexpr const char* kOnOff[] = {"Off", "On"};
constexpr const char* kHdLabels[] = {"Off (Original)", "ON (HD xBR)"};
constexpr const char* kFilterLabels[] = {"Nearest", "Bilinear"};
constexpr const char* kEngineLabels[] = {"Original (Vexmor QJ)", "REMASTER (HD DSP)"};
constexpr const char* kAspectLabels[] = {"4:3 original", "Integer", "Stretch"};
constexpr const char* kScanlineLabels[] = {"Off", "Subtle", "Strong"};

constexpr Item flag_item(const char* format, const char* help, bool Settings::*flag,
                         std::span<const char* const> labels = kOnOff) {
    return {format, help, Kind::flag, flag, nullptr, 0, 1, 0, labels};
}
constexpr Item choice_item(const char* format, const char* help, int Settings::*value,
                           std::span<const char* const> labels) {
    // hi comes from the label count, so a further label widens the cycle by itself: three labels
    // give 0..2.
    return {format, help, Kind::choice, nullptr, value, 0, int(labels.size()) - 1, 0, labels};
}
constexpr Item number_item(const char* format, const char* help, int Settings::*value, int lo, int hi,
                           int step) {
    return {format, help, Kind::number, nullptr, value, lo, hi, step};
}
constexpr Item action_item(const char* text, const char* help, Kind kind) { return {text, help, kind}; }

constexpr Item kVideoItems[] = {
    flag_item("HD Textures       < %s >", "Real-time HD xBR upscaling (live toggle)", &Settings::hd_textures,
              kHdLabels),
    {"Resolution Scale  < %lldx (%lldx%lld) >", "Internal / HD scale multiplier (1x-4x)", Kind::scale,
     nullptr, &Settings::render_scale, 1, 4},
    choice_item("Aspect Ratio      < %s >", "Screen aspect when 16:9 bezel is off", &Settings::aspect,
                kAspectLabels),
    flag_item("Texture Filter    < %s >", "Output texture sampling filter", &Settings::linear, kFilterLabels),
    flag_item("Fullscreen        < %s >", "Toggle fullscreen display mode (F11)", &Settings::fullscreen),
    flag_item("FPS Overlay       < %s >", "Show live emulation FPS & renderer", &Settings::show_fps),
};
constexpr Item kAudioItems[] = {
    flag_item("Audio Engine      < %s >", "Toggle Original arcade vs HD Remaster DSP",
              &Settings::audio_remaster, kEngineLabels),
    number_item("Master Volume     < %d%% >", "Master output volume (0% - 100%)", &Settings::volume, 0, 100,
                10),
    number_item("Audio Boost       < +%d dB >", "Pre-limiter gain boost (0 to +24 dB)", &Settings::boost_db,
                0, 24, 3),
};
constexpr Item kBezelItems[] = {
    flag_item("16:9 Bezel Frame  < %s >", "16:9 cockpit bezel (auto-hides on 4:3)", &Settings::bezel),
    flag_item("Animated Controls < %s >", "Animated joystick & buttons on left bezel",
              &Settings::bezel_controls),
    flag_item("Boss & Minimap    < %s >", "Boss portrait, HP, radar & branch minimap", &Settings::bezel_hud),
    choice_item("CRT Scanlines     < %s >", "Optional CRT scanlines on game viewport", &Settings::scanlines,
                kScanlineLabels),
};
constexpr Item kSystemItems[] = {
    action_item("Save Settings & Resume", "Save settings.ini and resume game", Kind::resume),
    action_item("Reset Defaults", "Restore default Video/Audio/Bezel config", Kind::reset),
    action_item("Quit Tessarine", "Save settings and exit Tessarine", Kind::quit),
};

// The position here is the number MenuUI::tab holds. kBezelTab repeats the one of BEZEL and has to
// move with it.
constexpr Tab kTabs[MenuUI::kTabCount] = {
    {"VIDEO", kVideoItems}, {"AUDIO", kAudioItems}, {"BEZEL", kBezelItems}, {"SYSTEM", kSystemItems}};

constexpr const char* kTabBarHelp = "Left/Right or Q/E (L1/R1) to switch tabs";
constexpr const char* kFooter = "Q/E or L1/R1: Tabs  Arrows: Move  Esc: Close";
constexpr const char* kSaveFailed = "Cannot write settings.ini";
constexpr const char* kQuitFailed = "Cannot write settings.ini: Return quits";

// Settings and the menu's own fields are plain ints anyone may set; wide arithmetic and a
// floored remainder keep every result in range whatever they hold.
int wrap(int64_t v, int n) { return int((v % n + n) % n); }

bool is_tab(int tab) { return tab >= 0 && tab < MenuUI::kTabCount; }

std::span<const Item> items_of(int tab) { return is_tab(tab) ? kTabs[tab].items : std::span<const Item>{}; }

// Null for the tab bar (row -1), a row past the end or a number that is no tab, so callers test
// the result instead of the two indices.
const Item* find_item(int tab, int row) {
    const std::span<const Item> items = items_of(tab);
    return row >= 0 && row < int(items.size()) ? &items[row] : nullptr;
}

const char* label_of(const Item& item, const Settings& s) {
    // Widened before lo is taken off, so no stored int overflows. A value without a label, such as
    // 7 for the three scanline labels, shows as "?" instead of reading past the array.
    const int64_t index = item.kind == Kind::flag ? int64_t(s.*item.flag) : int64_t(s.*item.value) - item.lo;
    return index >= 0 && index < int64_t(item.labels.size()) ? item.labels[index] : "?";
}

// The scale the picture is rendered at: HD upscaling never runs below 2x.
int64_t effective_scale(const Settings& s) {
    // The stored value stays as it is: with 1 stored and HD textures on, the menu shows 2x, and 1x
    // again once they are off.
    return s.hd_textures && s.render_scale < 2 ? 2 : s.render_scale;
}

// Left and Right step by -1 and +1; Return is step 0 but moves cycles forward.
void apply(const Item& item, int step, bool enter, Settings& s, MenuResult& result) {
    const int forward = enter ? 1 : step;
    switch (item.kind) {
        case Kind::flag:
            s.*item.flag = !(s.*item.flag);
            result.fullscreen_changed = item.flag == &Settings::fullscreen;
            break;
        case Kind::choice:
        case Kind::scale:
            // Counts from lo so that the wrap lands in lo..hi. A scale of 4 stepped right gives 4
            // - 1 + 1 = 4, wraps to 0 and becomes 1; a scale of 1 stepped left gives -1, wraps to
            // 3 and becomes 4. A value outside the range comes back into it the same way.
            s.*item.value = item.lo + wrap(int64_t(s.*item.value) - item.lo + forward, item.hi - item.lo + 1);
            break;
        case Kind::number:
            // Stops at the ends instead of wrapping: volume 95 stepped right is 105 and becomes
            // 100. Return adds nothing, but still pulls a value outside the range to the nearer
            // end.
            s.*item.value =
                int(std::clamp<int64_t>(s.*item.value + int64_t(item.step) * step, item.lo, item.hi));
            break;
        case Kind::resume:
        case Kind::reset:
        case Kind::quit: break;  // actions: only Return, handled by the menu
    }
}

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kShade{5, 8, 16, 232};
constexpr Rgba kPanel{10, 16, 28, 248};
constexpr Rgba kBarCyan{0, 220, 255, 255};
constexpr Rgba kBarRed{255, 52, 68, 255};
constexpr Rgba kBarBottom{40, 110, 145, 220};
constexpr Rgba kTitle{225, 245, 255, 255};
constexpr Rgba kTabFocused{0, 145, 195, 255};
constexpr Rgba kTabCurrent{20, 62, 88, 255};
constexpr Rgba kTabOther{14, 22, 36, 220};
constexpr Rgba kUnderlineRed{255, 70, 85, 255};
constexpr Rgba kUnderlineCyan{0, 230, 255, 255};
constexpr Rgba kTabTitleCurrent{255, 255, 255, 255};
constexpr Rgba kTabTitleOther{135, 155, 175, 255};
constexpr Rgba kItemBox{18, 66, 92, 245};
constexpr Rgba kItemMarker{0, 235, 255, 255};
constexpr Rgba kItemSelected{255, 235, 110, 255};
constexpr Rgba kItemText{175, 190, 205, 255};
constexpr Rgba kHelp{110, 200, 225, 255};
constexpr Rgba kWarning{255, 120, 110, 255};
constexpr Rgba kFooterText{130, 145, 165, 255};
constexpr int kBezelTab = 2;  // its underline takes the bezel's red

void fill(SDL_Renderer* r, Rgba c, float x, float y, float w, float h) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    tqsdl_fill_rect(r, {x, y, w, h});
}

void text(SDL_Renderer* r, Rgba c, float x, float y, const char* s) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    tqsdl_debug_text(r, x, y, s);
}

float text_width(const char* s) { return 8.0f * float(std::strlen(s)); }

// The panel in logical units, after the render scale.
struct Panel {
    float lw, x, y, w, h;
    float centred(const char* s) const { return (lw - text_width(s)) / 2; }
};

}  // namespace

// The 1 keeps row arithmetic valid for a bad tab number: the last row is then 0, for which
// find_item still gives null.
int MenuUI::item_count(int tab) { return is_tab(tab) ? int(items_of(tab).size()) : 1; }

// Both go together, so quitting without saving is possible only while its warning stands.
void MenuUI::clear_notice() {
    notice_ = nullptr;
    quit_unsaved_ = false;
}

void MenuUI::open() {
    row = 0;
    clear_notice();
}

void MenuUI::next_tab() {
    clear_notice();
    tab = wrap(int64_t(tab) + 1, kTabCount);
    // The new tab may be shorter: row 5 of Video becomes row 2 on Audio, which has three items.
    // The tab bar's -1 is below each limit and stays.
    row = std::min(row, item_count(tab) - 1);
}

void MenuUI::prev_tab() {
    clear_notice();
    // Adding 3 is one step back among four tabs: 0 gives 3, and 2 gives 5, which wraps to 1. It
    // stands for kTabCount - 1 and must follow that constant.
    tab = wrap(int64_t(tab) + 3, kTabCount);
    row = std::min(row, item_count(tab) - 1);
}

// True only when the file was written. On failure the reason goes to stderr and failure_notice
// replaces the help line; only its pointer is kept, so the text must live as long as the menu, as
// the constants above do.
bool MenuUI::save(const Settings& settings, const char* failure_notice) {
    if (settings.save(settings_path.c_str()) == 0) return true;
    std::fprintf(stderr, "Tessarine: cannot write %s: %s\n", settings_path.c_str(), tq_file_strerror(errno));
    notice_ = failure_notice;
    return false;
}

// Moves the focus or acts on the item under it, and returns what the caller must do. Every key,
// even one the menu has no use for, first clears the notice and the leave to quit unsaved, so both
// last for one key press.
MenuResult MenuUI::handle_key(uint32_t key, Settings& settings) {
    MenuResult result;
    // Copied before clear_notice resets it: the Quit item below needs to know whether the previous
    // key was a failed attempt to quit.
    const bool quit_unsaved = quit_unsaved_;
    clear_notice();
    const int count = item_count(tab);
    int step = 0;
    switch (key) {
        case 'q':
        case SDLK_PAGEUP: prev_tab(); return result;
        case 'e':
        case SDLK_PAGEDOWN: next_tab(); return result;
        // Items and tab bar form a ring: Up from row 0 gives -1, the tab bar, and Up from there
        // the last item. Down runs the other way.
        case SDLK_UP: row = row < 0 ? count - 1 : row - 1; return result;
        case SDLK_DOWN: row = row < count - 1 ? row + 1 : kTabBar; return result;
        case SDLK_LEFT: step = -1; break;
        case SDLK_RIGHT: step = 1; break;
        case SDLK_RETURN: break;
        default: return result;
    }
    const bool enter = key == SDLK_RETURN;
    // Row stays at -1 while Left and Right change the tab here, so it needs no clamping to the new
    // tab's length.
    if (row == kTabBar) {
        if (enter)
            row = 0;
        else
            tab = wrap(int64_t(tab) + kTabCount + step, kTabCount);
        return result;
    }
    const Item* item = find_item(tab, row);
    if (!item) return result;
    apply(*item, step, enter, settings, result);
    if (!enter) return result;
    switch (item->kind) {
        // A failed save keeps the menu open, so that its notice can be read.
        case Kind::resume: result.close = save(settings, kSaveFailed); break;
        case Kind::reset: settings.reset_defaults(); break;
        case Kind::quit:
            // Leaving silently would lose the changes; a second Return leaves anyway.
            result.quit = quit_unsaved || save(settings, kQuitFailed);
            // Only a failed save sets this. The test above looks at the old value first, so the
            // second Return leaves without trying to write again.
            quit_unsaved_ = !result.quit;
            break;
        default: break;  // value items were applied above
    }
    return result;
}

bool tq_menu_follow_input(MenuUI& menu, InputState& input, Settings& settings, InputEffect effect) {
    switch (effect.action) {
        case InputAction::menu_opened: menu.open(); return false;
        case InputAction::menu_key: {
            const MenuResult r = menu.handle_key(uint32_t(effect.key), settings);
            // Whether the menu is open and the program runs is kept in InputState, not in MenuUI,
            // so the answer has to be passed on there.
            tq_input_menu_result(input, r.close, r.quit);
            return r.fullscreen_changed;
        }
        case InputAction::prev_tab: menu.prev_tab(); return false;
        case InputAction::next_tab: menu.next_tab(); return false;
        case InputAction::fullscreen: settings.fullscreen = !settings.fullscreen; return true;
        case InputAction::menu_closed:
        case InputAction::none: return false;
    }
    return false;
}

std::string MenuUI::item_text(int tab, int row, const Settings& s) {
    const Item* item = find_item(tab, row);
    if (!item) return {};
    char buf[72];
    switch (item->kind) {
        case Kind::flag:
        case Kind::choice: std::snprintf(buf, sizeof buf, item->format, label_of(*item, s)); break;
        case Kind::number: std::snprintf(buf, sizeof buf, item->format, s.*item->value); break;
        case Kind::scale: {
            // A long long to match %lld. The size shown is 320x232 times the scale, so 2 prints 2x
            // (640x464).
            const long long scale = effective_scale(s);
            std::snprintf(buf, sizeof buf, item->format, scale, 320 * scale, 232 * scale);
            break;
        }
        case Kind::resume:
        case Kind::reset:
        case Kind::quit: std::snprintf(buf, sizeof buf, "%s", item->format); break;
    }
    return buf;
}

std::string MenuUI::help_text() const {
    if (notice_) return notice_;
    const Item* item = find_item(tab, row);
    return item ? item->help : kTabBarHelp;
}

void MenuUI::render(SDL_Renderer* r, int w, int h, const Settings& settings, const char* version) const {
    if (!r) return;
    // A whole-number scale for text and panel: 1920x1080 gives min(4, 4) = 4 and a logical area of
    // 480x270. It never falls below 1; on a small output the panel shrinks with the area instead.
    const int u = std::max(1, std::min(h / 240, w / 420));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // Drawn before the render scale is set, because w and h are output pixels; what follows is in
    // logical units.
    fill(r, kShade, 0, 0, float(w), float(h));
    tqsdl_set_render_scale(r, float(u), float(u));

    const float lw = float(w / u), lh = float(h / u);
    const float pw = std::min(380.0f, 0.86f * lw), ph = std::min(212.0f, 0.84f * lh);
    const Panel p{lw, (lw - pw) / 2, (lh - ph) / 2, pw, ph};
    fill(r, kPanel, p.x, p.y, p.w, p.h);
    fill(r, kBarCyan, p.x, p.y, p.w / 2, 2);
    fill(r, kBarRed, p.x + p.w / 2, p.y, p.w / 2, 2);
    fill(r, kBarBottom, p.x, p.y + p.h - 2, p.w, 2);

    char title[72];
    std::snprintf(title, sizeof title, "TESSARINE %s", version ? version : "");
    text(r, kTitle, p.centred(title), p.y + 9, title);

    const float tw = (p.w - 24) / 4, ty = p.y + 24;
    for (int i = 0; i < kTabCount; ++i) {
        const float tx = p.x + 12 + i * tw;
        const bool current = i == tab;
        fill(r, current ? (row == kTabBar ? kTabFocused : kTabCurrent) : kTabOther, tx + 2, ty, tw - 4, 16);
        if (current) fill(r, i == kBezelTab ? kUnderlineRed : kUnderlineCyan, tx + 2, ty + 14, tw - 4, 2);
        const char* name = kTabs[i].title;
        text(r, current ? kTabTitleCurrent : kTabTitleOther, tx + (tw - text_width(name)) / 2, ty + 4, name);
    }

    const int count = int(items_of(tab).size());  // none for a number that is no tab
    for (int j = 0; j < count; ++j) {
        // Six Video rows set the space needed: the last has its text at 54 + 90 = 144 and its box
        // ends at 156, above the help line at 184 in a panel 212 high.
        const float y = p.y + 54 + 18.0f * j;
        const bool selected = j == row;
        if (selected) {
            fill(r, kItemBox, p.x + 14, y - 4, p.w - 28, 16);
            fill(r, kItemMarker, p.x + 14, y - 4, 3, 16);
        }
        text(r, selected ? kItemSelected : kItemText, p.x + 24, y, item_text(tab, j, settings).c_str());
    }

    const std::string help = help_text();
    text(r, notice_ ? kWarning : kHelp, p.centred(help.c_str()), p.y + p.h - 28, help.c_str());
    // 352 is the width of kFooter, 44 characters of 8 units, so a new footer text needs a new
    // number here.
    text(r, kFooterText, (lw - 352) / 2, p.y + p.h - 14, kFooter);
    // Puts the scale back to 1, so later drawing is in output pixels again.
    tqsdl_set_render_scale(r, 1, 1);
}
