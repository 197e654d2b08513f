#pragma once
// Keyboard and gamepads to the board's three active-low inputs, and the main thread's
// input state machine (menu, pause, gamepads coming and going, coin pulses).
//
// The mapping and the state machine are pure: they see SDL only through key codes,
// scancodes, button numbers and a snapshot of each pad, so tables of cases drive them
// in tests. The few functions at the end talk to SDL's gamepad API.
#include <SDL.h>

#include <cstdint>
#include <vector>

// A stick counts as a direction beyond this distance from the centre.
inline constexpr int32_t TQ_STICK_DEAD_ZONE = 12000;
// A tap of BACK holds the pad's coin switch this long from the release.
inline constexpr uint64_t TQ_COIN_PULSE_NS = 120'000'000;
// Pads that drive players; further ones only reach the menu.
inline constexpr int32_t TQ_PLAYER_PADS = 2;

// The released state of the three inputs; bit 0 of the coin byte is the EEPROM's.
inline constexpr uint16_t TQ_BUTTONS_RELEASED = 0xFFFF;
inline constexpr uint16_t TQ_DIRECTIONS_RELEASED = 0xFFFF;
inline constexpr uint8_t TQ_COIN_RELEASED = 0xFE;

struct InputWords {
    uint16_t buttons = TQ_BUTTONS_RELEASED;        // in0
    uint16_t directions = TQ_DIRECTIONS_RELEASED;  // in1
    uint8_t coin = TQ_COIN_RELEASED;               // system_in
    // The published form: directions in the high half.
    uint32_t word() const { return uint32_t(directions) << 16 | buttons; }
};

// One open gamepad, in the order it was added.
struct PadSlot {
    SDL_JoystickID id;
    SDL_GameController* handle;  // null in tests
};

// What the pure mapping reads of one pad.
struct PadState {
    bool button[SDL_CONTROLLER_BUTTON_MAX] = {};
    int16_t left_x = 0;
    int16_t left_y = 0;
};

struct InputState {
    bool running = true;
    bool menu_open = false;
    bool pause = false;
    std::vector<PadSlot> pads;  // index 0 is pad 1
    uint64_t coin_deadline[TQ_PLAYER_PADS] = {};
    bool combo_held[TQ_PLAYER_PADS] = {};
    bool event_seen = false;
};

// What the caller has to do after an event, beyond the state changes made here.
enum class InputAction {
    none,
    menu_opened,  // the menu's row goes back to 0
    menu_closed,
    menu_key,  // hand `key` to the menu, then report its result with tq_input_menu_result
    prev_tab,
    next_tab,
    fullscreen,  // the fullscreen setting flips and the window follows
};

struct InputEffect {
    InputAction action = InputAction::none;
    SDL_Keycode key = SDLK_UNKNOWN;
};

// Key down (repeats ignored): Escape and Tab toggle the menu, F11 asks for fullscreen,
// P flips the pause, other keys go to an open menu.
InputEffect tq_input_key_down(InputState& s, SDL_Keycode key, bool repeat);

// A gamepad button went down or up on `device`; `held` is that device's state now, when
// it is pad 1 or 2 (else ignored). GUIDE toggles the menu from any device; BACK and START
// make coin pulses and the menu combo; other buttons navigate an open menu.
InputEffect tq_input_pad_button(InputState& s, SDL_JoystickID device, SDL_GameControllerButton button,
                                bool down, const PadState& held, uint64_t now);

// The menu's answer to a key: quit ends the program, the menu stays open unless closed.
void tq_input_menu_result(InputState& s, bool close, bool quit);

// Whether the emulation stands still: while the menu is open or the pause is on.
bool tq_input_paused(const InputState& s);

// Index (0 or 1) of the player pad with this id, or -1.
int tq_input_player_pad(const InputState& s, SDL_JoystickID id);

// Registers an opened gamepad; false when its id is already open (kept once).
bool tq_input_pad_added(InputState& s, PadSlot slot);
// Forgets the pad with this id; the ones after it move up. Returns the removed slot, or a
// slot with a null handle and id -1 when no open pad has that id.
PadSlot tq_input_pad_removed(InputState& s, SDL_JoystickID id);

// The three inputs from the keyboard state (indexed by scancode, `key_count` entries)
// and the first two pads' states (`pad_count` of them). An open menu releases everything.
InputWords tq_input_map(const InputState& s, const uint8_t* keys, int32_t key_count, const PadState* pads,
                        int32_t pad_count, uint64_t now);

// --- SDL plumbing -------------------------------------------------------------

// Handles one event from SDL's queue: quit, gamepads coming and going, keys and pad
// buttons; every event sets `event_seen`. The caller does what the effect asks.
InputEffect tq_input_event(InputState& s, const SDL_Event& e, uint64_t now);

// Opens the gamepad at `device_index` and registers it; prints "gamepad N: name". A pad
// that cannot be opened is ignored, one already open is not registered twice.
void tq_input_open_pad(InputState& s, int device_index);
// Closes and forgets the pad with the instance id `id`.
void tq_input_close_pad(InputState& s, SDL_JoystickID id);
// Reads the buttons and left stick of the first two pads into `out`; returns how many.
int32_t tq_input_read_pads(const InputState& s, PadState out[TQ_PLAYER_PADS]);
