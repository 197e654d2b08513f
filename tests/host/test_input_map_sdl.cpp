// The event plumbing under real SDL, with virtual gamepads in place of hardware.
#include "host/input_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class InputEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // Attaches a virtual gamepad with every standard button and both sticks.
    int attach(const char* name)
    {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MISC1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MISC1) - 1;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.name = name;
        return SDL_JoystickAttachVirtualEx(&d);
    }

    // Drains SDL's queue through the plumbing; returns the effects in order.
    std::vector<InputEffect> pump(uint64_t now = 0)
    {
        std::vector<InputEffect> effects;
        SDL_Event e;
        while (SDL_PollEvent(&e)) effects.push_back(tq_input_event(s, e, now));
        return effects;
    }

    void set_button(int pad, SDL_GameControllerButton b, bool down)
    {
        SDL_Joystick* j = SDL_GameControllerGetJoystick(s.pads[size_t(pad)].handle);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(j, b, down ? 1 : 0), 0) << SDL_GetError();
    }

    InputState s;
};

TEST_F(InputEvents, PadsArriveOnceAndLeaveInOrder)
{
    ASSERT_GE(attach("Pad A"), 0) << SDL_GetError();
    ASSERT_GE(attach("Pad B"), 0) << SDL_GetError();
    ::testing::internal::CaptureStderr();
    pump();
    // A second arrival of an open pad (SDL may announce a pad twice) keeps one slot.
    tq_input_open_pad(s, 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(s.pads.size(), 2u);
    EXPECT_EQ(err, "gamepad 1: Pad A\ngamepad 2: Pad B\n");
    EXPECT_TRUE(s.event_seen);

    const SDL_JoystickID second = s.pads[1].id;
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    pump();
    ASSERT_EQ(s.pads.size(), 1u);
    EXPECT_EQ(s.pads[0].id, second) << "pad 2 moves up to pad 1";
}

TEST_F(InputEvents, ButtonsReachTheStateMachineAndTheMapping)
{
    ASSERT_GE(attach("Pad"), 0) << SDL_GetError();
    pump();
    ASSERT_EQ(s.pads.size(), 1u);

    // BACK, then START while BACK is held: the menu combo.
    set_button(0, SDL_CONTROLLER_BUTTON_BACK, true);
    pump();
    set_button(0, SDL_CONTROLLER_BUTTON_START, true);
    // SDL reports the joystick's own button events too; they change nothing.
    const std::vector<InputEffect> fx = pump();
    EXPECT_EQ(std::count_if(fx.begin(), fx.end(),
                            [](const InputEffect& e) { return e.action == InputAction::menu_opened; }),
              1);
    EXPECT_TRUE(s.menu_open);
    EXPECT_TRUE(s.combo_held[0]);
    set_button(0, SDL_CONTROLLER_BUTTON_START, false);
    set_button(0, SDL_CONTROLLER_BUTTON_BACK, false);
    pump(1000);
    EXPECT_EQ(s.coin_deadline[0], 0u);

    // A tap of BACK with the menu closed drops a coin.
    s.menu_open = false;
    set_button(0, SDL_CONTROLLER_BUTTON_BACK, true);
    pump(2000);
    set_button(0, SDL_CONTROLLER_BUTTON_BACK, false);
    pump(3000);
    EXPECT_EQ(s.coin_deadline[0], 3000 + TQ_COIN_PULSE_NS);

    // The stick past the dead zone, read back through SDL.
    SDL_Joystick* j = SDL_GameControllerGetJoystick(s.pads[0].handle);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -20000), 0);
    set_button(0, SDL_CONTROLLER_BUTTON_A, true);
    pump();
    PadState pads[TQ_PLAYER_PADS];
    ASSERT_EQ(tq_input_read_pads(s, pads), 1);
    const uint8_t no_keys[SDL_NUM_SCANCODES] = {};
    const InputWords w = tq_input_map(s, no_keys, SDL_NUM_SCANCODES, pads, 1, 4000);
    EXPECT_EQ(w.directions, 0xFFFB);
    EXPECT_EQ(w.buttons, 0xFFFE);
    EXPECT_EQ(w.coin, 0xEE);
}

TEST_F(InputEvents, QuitAndKeys)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(tq_input_event(s, e, 0).action, InputAction::menu_opened);
    e.key.repeat = 1;
    EXPECT_EQ(tq_input_event(s, e, 0).action, InputAction::none);
    EXPECT_TRUE(s.menu_open);

    SDL_Event other{};
    other.type = SDL_MOUSEMOTION;
    s.event_seen = false;
    EXPECT_EQ(tq_input_event(s, other, 0).action, InputAction::none);
    EXPECT_TRUE(s.event_seen);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    tq_input_event(s, quit, 0);
    EXPECT_FALSE(s.running);
}

}  // namespace
