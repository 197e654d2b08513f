/*
 * Checks that tqsdl_gamepad_hints turns the label hint off itself: a query defaulting to true
 * gives true before it, false after.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/gamepad.h"

namespace {

TEST(GamepadHints, ButtonsByPositionNotByLabel)
{
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, nullptr);
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, SDL_TRUE));
    tqsdl_gamepad_hints();
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, SDL_TRUE));
}

}  // namespace
