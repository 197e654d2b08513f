/*
 * Tells SDL to report pad buttons by position, not label.
 */
#include "host/gamepad.h"

#include <SDL.h>

void tqsdl_gamepad_hints() { SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0"); }
