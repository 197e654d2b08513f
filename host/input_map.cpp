/*
 * Turns SDL keyboard and game controller input into the board's input words and into actions for
 * the menu. Events arrive one at a time and change the shared InputState: menu, pause, the list of
 * open pads, and the BACK and coin state of each player pad. Separately, the pads are read into
 * PadState values, and the mapping combines those with the key array and that state into one set
 * of words. A pad's position in the list decides which player it drives. Event handling and
 * mapping must be given times from the same clock, since coin pulses are stored as deadlines.
 */
#include "host/input_map.h"

#include <algorithm>
#include <cstdio>

namespace {

// Selects which member of InputWords a table entry's bit belongs to.
enum class Word : uint8_t { buttons, directions, coin };

struct KeyBit {
    // A physical key position rather than a character, so the game keys stay in place on other
    // keyboard layouts.
    SDL_Scancode scancode;
    Word word;
    uint8_t bit;
};

// The keyboard drives player 1.
constexpr KeyBit kKeyTable[] = {
    {SDL_SCANCODE_Z, Word::buttons, 0},       {SDL_SCANCODE_X, Word::buttons, 1},
    {SDL_SCANCODE_C, Word::buttons, 2},       {SDL_SCANCODE_V, Word::buttons, 3},
    {SDL_SCANCODE_F2, Word::buttons, 8},  // coin and service channel, bit 0
    {SDL_SCANCODE_F1, Word::buttons, 9},  // service switch
    {SDL_SCANCODE_1, Word::buttons, 12},      {SDL_SCANCODE_2, Word::buttons, 13},
    {SDL_SCANCODE_UP, Word::directions, 0},   {SDL_SCANCODE_DOWN, Word::directions, 1},
    {SDL_SCANCODE_LEFT, Word::directions, 2}, {SDL_SCANCODE_RIGHT, Word::directions, 3},
    {SDL_SCANCODE_5, Word::coin, 4},  // coin slot A
};

// Stick direction that stands in for a button; none marks table entries that only the button can
// trigger.
enum class Stick : uint8_t { none, up, down, left, right };

// A pad control sets bit (4 x pad index + `bit`) of its word; directions also follow the
// left stick past the dead zone.
struct PadBit {
    SDL_GameControllerButton button;
    Stick stick;
    Word word;
    // Position within one pad's group of four, 0 to 3, before the pad's offset is added.
    uint8_t bit;
};

constexpr PadBit kPadTable[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Stick::up, Word::directions, 0},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Stick::down, Word::directions, 1},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Stick::left, Word::directions, 2},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Stick::right, Word::directions, 3},
    {SDL_CONTROLLER_BUTTON_A, Stick::none, Word::buttons, 0},  // south
    {SDL_CONTROLLER_BUTTON_B, Stick::none, Word::buttons, 1},  // east
    {SDL_CONTROLLER_BUTTON_X, Stick::none, Word::buttons, 2},  // west
    {SDL_CONTROLLER_BUTTON_Y, Stick::none, Word::buttons, 3},  // north
};

struct MenuNav {
    SDL_GameControllerButton button;
    InputAction action;
    // Key handed to the menu with menu_key, so a pad moves through it as a keyboard would; the
    // other actions carry SDLK_UNKNOWN.
    SDL_Keycode key;
};

// Pad buttons while the menu is open.
constexpr MenuNav kMenuNav[] = {
    {SDL_CONTROLLER_BUTTON_A, InputAction::menu_key, SDLK_RETURN},
    {SDL_CONTROLLER_BUTTON_B, InputAction::menu_closed, SDLK_UNKNOWN},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, InputAction::prev_tab, SDLK_UNKNOWN},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, InputAction::next_tab, SDLK_UNKNOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, InputAction::menu_key, SDLK_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, InputAction::menu_key, SDLK_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, InputAction::menu_key, SDLK_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, InputAction::menu_key, SDLK_RIGHT},
};

// Inputs are active low: a press clears its bit and leaves the others alone, so several sources
// may press the same bit. Bit 6 of directions, for example, is cleared with the mask 0xFFBF.
void press(InputWords& w, Word word, int bit) {
    switch (word) {
        case Word::buttons: w.buttons &= uint16_t(~(1u << bit)); break;
        case Word::directions: w.directions &= uint16_t(~(1u << bit)); break;
        case Word::coin: w.coin &= uint8_t(~(1u << bit)); break;
    }
}

// SDL's vertical axis grows downwards, so up is the negative side. A value exactly on the dead
// zone limit still counts as centred, and a diagonal can hold one vertical and one horizontal
// direction together.
bool stick_held(const PadState& p, Stick stick) {
    switch (stick) {
        case Stick::up: return p.left_y < -TQ_STICK_DEAD_ZONE;
        case Stick::down: return p.left_y > TQ_STICK_DEAD_ZONE;
        case Stick::left: return p.left_x < -TQ_STICK_DEAD_ZONE;
        case Stick::right: return p.left_x > TQ_STICK_DEAD_ZONE;
        case Stick::none: return false;
    }
    return false;
}

// The returned action names the state after the flip.
InputEffect toggle_menu(InputState& s) {
    s.menu_open = !s.menu_open;
    return {s.menu_open ? InputAction::menu_opened : InputAction::menu_closed, SDLK_UNKNOWN};
}

// Closing takes effect on the state here, while tab changes and keys are only passed back for the
// caller to carry out. A button without an entry gives an empty effect.
InputEffect navigate_menu(InputState& s, SDL_GameControllerButton button) {
    for (const MenuNav& n : kMenuNav) {
        if (n.button != button) continue;
        if (n.action == InputAction::menu_closed) s.menu_open = false;
        return {n.action, n.key};
    }
    return {};
}

// BACK and START of a player pad: a tap of BACK drops a coin at its release, BACK with
// START opens or closes the menu and keeps that release from dropping one.
InputEffect back_start(InputState& s, int pad, SDL_GameControllerButton button, bool down,
                       const PadState& held, uint64_t now) {
    if (!down) {
        if (button == SDL_CONTROLLER_BUTTON_BACK) {
            // The coin is only scheduled here; tq_input_map reports it as pressed until the
            // deadline passes. After a combo no deadline is set, and the flag is cleared so that
            // the next tap counts again.
            if (!s.combo_held[pad]) s.coin_deadline[pad] = now + TQ_COIN_PULSE_NS;
            s.combo_held[pad] = false;
        }
        return {};
    }
    // The held state must already include the button that has just gone down, so the two may be
    // pressed in either order.
    if (held.button[SDL_CONTROLLER_BUTTON_BACK] && held.button[SDL_CONTROLLER_BUTTON_START]) {
        s.combo_held[pad] = true;
        return toggle_menu(s);
    }
    return {};
}

bool is_back_or_start(SDL_GameControllerButton b) {
    return b == SDL_CONTROLLER_BUTTON_BACK || b == SDL_CONTROLLER_BUTTON_START;
}

}  // namespace

InputEffect tq_input_key_down(InputState& s, SDL_Keycode key, bool repeat) {
    // Auto-repeat is dropped first, otherwise holding Escape, Tab or P would keep flipping its
    // state.
    if (repeat) return {};
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_TAB: return toggle_menu(s);
        case SDLK_F11: return {InputAction::fullscreen, key};
        case SDLK_p: s.pause = !s.pause; return {};
        // Other keys reach the menu only while it is open. The keys handled above never arrive
        // there as menu_key, not even P.
        default: return s.menu_open ? InputEffect{InputAction::menu_key, key} : InputEffect{};
    }
}

InputEffect tq_input_pad_button(InputState& s, SDL_JoystickID device, SDL_GameControllerButton button,
                                bool down, const PadState& held, uint64_t now) {
    // GUIDE works from any pad, even one beyond the player pads, because it needs no per-player
    // state.
    if (button == SDL_CONTROLLER_BUTTON_GUIDE) return down ? toggle_menu(s) : InputEffect{};
    if (is_back_or_start(button)) {
        // The combo and coin arrays are indexed by player, so a pad without a player number is
        // ignored here.
        const int pad = tq_input_player_pad(s, device);
        return pad >= 0 ? back_start(s, pad, button, down, held, now) : InputEffect{};
    }
    return down && s.menu_open ? navigate_menu(s, button) : InputEffect{};
}

// The menu flag is assigned from close, so a call with close false leaves the menu open whatever
// it was before.
void tq_input_menu_result(InputState& s, bool close, bool quit) {
    if (quit) s.running = false;
    s.menu_open = !close;
}

// The two reasons are independent: closing the menu does not end a pause set with P.
bool tq_input_paused(const InputState& s) { return s.menu_open || s.pause; }

// Gives the pad's index among the first TQ_PLAYER_PADS slots, or -1 for an unknown pad or one
// further down the list.
int tq_input_player_pad(const InputState& s, SDL_JoystickID id) {
    const int n = std::min<int>(int(s.pads.size()), TQ_PLAYER_PADS);
    for (int i = 0; i < n; ++i)
        if (s.pads[i].id == id) return i;
    return -1;
}

// Each id is kept once, so one device cannot take two player positions. False tells the caller
// that it still owns the handle it passed.
bool tq_input_pad_added(InputState& s, PadSlot slot) {
    for (const PadSlot& p : s.pads)
        if (p.id == slot.id) return false;
    s.pads.push_back(slot);
    return true;
}

// Hands the slot back so the caller can close its handle; an unknown id gives a slot with a null
// handle.
PadSlot tq_input_pad_removed(InputState& s, SDL_JoystickID id) {
    for (auto it = s.pads.begin(); it != s.pads.end(); ++it) {
        if (it->id != id) continue;
        const PadSlot removed = *it;
        s.pads.erase(it);
        return removed;
    }
    return PadSlot{-1, nullptr};
}

InputWords tq_input_map(const InputState& s, const uint8_t* keys, int32_t key_count, const PadState* pads,
                        int32_t pad_count, uint64_t now) {
    InputWords w;
    // With the menu open nothing is pressed, so moving through it does not reach the game.
    if (s.menu_open) return w;
    for (const KeyBit& k : kKeyTable)
        if (k.scancode < key_count && keys[k.scancode]) press(w, k.word, k.bit);

    for (int i = 0; i < std::min(pad_count, TQ_PLAYER_PADS); ++i) {
        const PadState& p = pads[i];
        // The D-pad and the stick count equally. Each pad takes four bits: left on the second pad
        // (i = 1, bit 2) lands on bit 6.
        for (const PadBit& b : kPadTable)
            if (p.button[b.button] || stick_held(p, b.stick)) press(w, b.word, 4 * i + b.bit);
        // START is withheld while BACK is down or a combo is still pending, so opening the menu
        // does not also press start.
        if (p.button[SDL_CONTROLLER_BUTTON_START] && !p.button[SDL_CONTROLLER_BUTTON_BACK] &&
            !s.combo_held[i])
            press(w, Word::buttons, 12 + i);
        // Pad 0 uses bit 4, the same coin bit as the 5 key. The pulse ends by time alone, with no
        // event needed to clear it.
        if (now < s.coin_deadline[i]) press(w, Word::coin, 4 + i);
    }
    return w;
}

// --- SDL plumbing -------------------------------------------------------------

namespace {

// A null handle gives a default PadState, which lets callers pass the result of a failed lookup
// straight in.
PadState read_pad(SDL_GameController* pad) {
    PadState p;
    if (!pad) return p;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        p.button[b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) != 0;
    p.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    p.left_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    return p;
}

SDL_GameController* pad_handle(const InputState& s, SDL_JoystickID id) {
    for (const PadSlot& p : s.pads)
        if (p.id == id) return p.handle;
    return nullptr;
}

}  // namespace

InputEffect tq_input_event(InputState& s, const SDL_Event& e, uint64_t now) {
    s.event_seen = true;
    switch (e.type) {
        case SDL_QUIT: s.running = false; return {};
        // SDL sends a device index when a pad is added but an instance id when one is removed,
        // hence the different parameters of the two functions.
        case SDL_CONTROLLERDEVICEADDED: tq_input_open_pad(s, e.cdevice.which); return {};
        case SDL_CONTROLLERDEVICEREMOVED: tq_input_close_pad(s, e.cdevice.which); return {};
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return tq_input_pad_button(s, e.cbutton.which, SDL_GameControllerButton(e.cbutton.button),
                                       e.type == SDL_CONTROLLERBUTTONDOWN,
                                       read_pad(pad_handle(s, e.cbutton.which)), now);
        case SDL_KEYDOWN: return tq_input_key_down(s, e.key.keysym.sym, e.key.repeat != 0);
        default: return {};
    }
}

void tq_input_open_pad(InputState& s, int device_index) {
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) return;
    // The device index may change as devices come and go; the instance id stays with the pad and
    // matches later events.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (!tq_input_pad_added(s, PadSlot{id, pad})) {
        // SDL counts opens; drop the extra reference and keep the first slot.
        SDL_GameControllerClose(pad);
        return;
    }
    const char* name = SDL_GameControllerName(pad);
    std::fprintf(stderr, "gamepad %zu: %s\n", s.pads.size(), name ? name : "?");
}

void tq_input_close_pad(InputState& s, SDL_JoystickID id) {
    // The slot leaves the list before its handle is closed, so no later lookup can find a closed
    // controller.
    const PadSlot removed = tq_input_pad_removed(s, id);
    if (removed.handle) SDL_GameControllerClose(removed.handle);
}

// Fills only the first n entries and leaves the rest of out untouched; the returned count is what
// tq_input_map takes as pad_count.
int32_t tq_input_read_pads(const InputState& s, PadState out[TQ_PLAYER_PADS]) {
    const int32_t n = std::min<int32_t>(int32_t(s.pads.size()), TQ_PLAYER_PADS);
    for (int32_t i = 0; i < n; ++i) out[i] = read_pad(s.pads[i].handle);
    return n;
}
