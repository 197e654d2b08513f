#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/gamepad.h"
#include "host/input_map.h"

namespace {

std::vector<TqPadEvent> pad_events()
{
    std::vector<TqPadEvent> events;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const TqPadEvent p = tqsdl_gamepad_event(e);
        if (p.kind != TqPadEventKind::none) events.push_back(p);
    }
    return events;
}

const TqPadEvent* find(const std::vector<TqPadEvent>& events, TqPadEventKind kind)
{
    for (const TqPadEvent& e : events)
        if (e.kind == kind) return &e;
    return nullptr;
}

TEST(GamepadEvent, OtherEventsAreNotPadEvents)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    EXPECT_EQ(tqsdl_gamepad_event(e).kind, TqPadEventKind::none);
    e.type = SDL_JOYDEVICEADDED;  // the raw joystick twin of a pad's arrival
    EXPECT_EQ(tqsdl_gamepad_event(e).kind, TqPadEventKind::none);
}

class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override
    {
        tqsdl_gamepad_hints();
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        pad_events();
    }
    void TearDown() override
    {
        for (const PadSlot& p : input.pads) SDL_GameControllerClose(p.handle);
        SDL_Quit();
    }

    // Attaches a virtual pad and opens it from its arrival event, as the main loop does.
    SDL_Joystick* attach()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        const std::vector<TqPadEvent> events = pad_events();
        const TqPadEvent* added = find(events, TqPadEventKind::added);
        EXPECT_NE(added, nullptr);
        if (!added) return nullptr;
        EXPECT_EQ(added->device_index, index);
        tq_input_open_pad(input, added->device_index);
        return input.pads.empty() ? nullptr : SDL_GameControllerGetJoystick(input.pads.back().handle);
    }

    InputWords map_now()
    {
        PadState pads[TQ_PLAYER_PADS];
        const int32_t n = tq_input_read_pads(input, pads);
        const uint8_t no_keys[SDL_NUM_SCANCODES] = {};
        return tq_input_map(input, no_keys, SDL_NUM_SCANCODES, pads, n, 0);
    }

    InputState input;
};

TEST_F(VirtualPad, LabelSwapIsOff)
{
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS), "0");
}

TEST_F(VirtualPad, ButtonsArriveByInstanceIdAndPosition)
{
    SDL_Joystick* joy = attach();
    ASSERT_NE(joy, nullptr);
    ASSERT_EQ(input.pads.size(), 1u);
    const SDL_JoystickID id = input.pads[0].id;
    EXPECT_EQ(id, SDL_JoystickInstanceID(joy));

    struct Case { SDL_GameControllerButton button; uint16_t buttons; uint16_t directions; };
    const Case cases[] = {
        {TQ_PAD_SOUTH, 0xFFFE, 0xFFFF}, {TQ_PAD_EAST, 0xFFFD, 0xFFFF},
        {TQ_PAD_WEST, 0xFFFB, 0xFFFF},  {TQ_PAD_NORTH, 0xFFF7, 0xFFFF},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0xFFFF, 0xFFFB},
        {SDL_CONTROLLER_BUTTON_START, 0xEFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, c.button, 1), 0) << SDL_GetError();
        std::vector<TqPadEvent> events = pad_events();
        const TqPadEvent* down = find(events, TqPadEventKind::button);
        ASSERT_NE(down, nullptr) << c.button;
        EXPECT_EQ(down->id, id);
        EXPECT_EQ(down->button, c.button);
        EXPECT_TRUE(down->down);
        const InputWords w = map_now();
        EXPECT_EQ(w.buttons, c.buttons) << c.button;
        EXPECT_EQ(w.directions, c.directions) << c.button;

        SDL_JoystickSetVirtualButton(joy, c.button, 0);
        events = pad_events();
        const TqPadEvent* up = find(events, TqPadEventKind::button);
        ASSERT_NE(up, nullptr);
        EXPECT_FALSE(up->down);
    }

    // The left stick counts only past the dead zone.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -12000);
    pad_events();
    EXPECT_EQ(map_now().directions, 0xFFFF);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -12001);
    pad_events();
    EXPECT_EQ(map_now().directions, 0xFFFB);
}

TEST_F(VirtualPad, ArrivingTwiceKeepsOneAndRemovalMovesPadsUp)
{
    SDL_Joystick* first = attach();
    ASSERT_NE(first, nullptr);
    const SDL_JoystickID first_id = input.pads[0].id;
    // A second arrival notice for the same device (SDL2 sends one when a mapping changes).
    tq_input_open_pad(input, 0);
    ASSERT_EQ(input.pads.size(), 1u);

    SDL_Joystick* second = attach();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(input.pads.size(), 2u);
    const SDL_JoystickID second_id = input.pads[1].id;
    EXPECT_NE(first_id, second_id);
    EXPECT_EQ(tq_input_player_pad(input, second_id), 1);

    // Pad 2's START is player 2's start.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, 1);
    pad_events();
    EXPECT_EQ(map_now().buttons, 0xDFFF);

    // Pad 1 goes away: its removal names its instance id, and pad 2 becomes pad 1.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    const std::vector<TqPadEvent> events = pad_events();
    const TqPadEvent* removed = find(events, TqPadEventKind::removed);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->id, first_id);
    tq_input_close_pad(input, removed->id);
    ASSERT_EQ(input.pads.size(), 1u);
    EXPECT_EQ(input.pads[0].id, second_id);
    EXPECT_EQ(map_now().buttons, 0xEFFF);
}

}  // namespace
