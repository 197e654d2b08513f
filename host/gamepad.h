// Gamepads as the front end sees them. SDL2 names an arriving pad by its device index
// and every later event by its instance id; the buttons are named by position on the
// pad (south, east, west, north), whatever is printed on them.
#pragma once

#include <SDL.h>

// Buttons by position. SDL2's A, B, X and Y are the south, east, west and north buttons
// once the label swap is off (tqsdl_gamepad_hints).
inline constexpr SDL_GameControllerButton TQ_PAD_SOUTH = SDL_CONTROLLER_BUTTON_A;
inline constexpr SDL_GameControllerButton TQ_PAD_EAST = SDL_CONTROLLER_BUTTON_B;
inline constexpr SDL_GameControllerButton TQ_PAD_WEST = SDL_CONTROLLER_BUTTON_X;
inline constexpr SDL_GameControllerButton TQ_PAD_NORTH = SDL_CONTROLLER_BUTTON_Y;

// Before SDL_Init: pads whose labels are swapped (south labelled B) must still report
// their buttons by position.
void tqsdl_gamepad_hints();

enum class TqPadEventKind { none, added, removed, button };

struct TqPadEvent {
    TqPadEventKind kind = TqPadEventKind::none;
    int device_index = -1;     // added: what SDL_GameControllerOpen takes
    SDL_JoystickID id = -1;    // removed, button: the open pad's instance id
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    bool down = false;
};

// What a gamepad event means; kind none for every other event.
TqPadEvent tqsdl_gamepad_event(const SDL_Event& e);
