// Gamepads as the front end sees them: buttons named by their position on the pad
// (south, east, west, north), whatever is printed on them.
#pragma once

// Before SDL_Init: SDL2 would otherwise swap the buttons of pads labelled the other way
// round (south labelled B) to match their labels.
void tqsdl_gamepad_hints();
