/*
 * Checks how held keys and pad controls become the game's active-low input words, and how key,
 * button and menu events change the state behind them. Events update an InputState; the mapping
 * then reads its pad list, menu flag, combo latches and coin deadlines together with what is held
 * at a given time. Keyboards, pads and clock values are made by hand and pad handles are null, so
 * no SDL device has to be opened. Pads are matched by joystick id for events but by position in
 * the list for the mapping, which is why list order matters.
 */
#include "host/input_map.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Times are in nanoseconds; this is one millisecond.
constexpr uint64_t kMs = 1'000'000;

// Stands in for SDL's keyboard state, one byte per scancode with 1 for held, so it can be passed
// with SDL_NUM_SCANCODES as its length.
struct Keys {
    uint8_t state[SDL_NUM_SCANCODES] = {};
    Keys(std::initializer_list<SDL_Scancode> held = {})
    {
        for (SDL_Scancode s : held) state[s] = 1;
    }
};

PadState pad(std::initializer_list<SDL_GameControllerButton> held, int16_t x = 0, int16_t y = 0)
{
    PadState p;
    for (auto b : held) p.button[b] = true;
    p.left_x = x;
    p.left_y = y;
    return p;
}

InputState with_pads(int n)
{
    InputState s;
    // Pad i gets the id 100 + i, and the button tests address pads by these numbers: 100 is player
    // 1, 101 is player 2.
    for (int i = 0; i < n; ++i) tq_input_pad_added(s, PadSlot{100 + i, nullptr});
    return s;
}

InputWords map_keys(const InputState& s, const Keys& k, uint64_t now = 0)
{
    return tq_input_map(s, k.state, SDL_NUM_SCANCODES, nullptr, 0, now);
}

InputWords map_pads(const InputState& s, std::initializer_list<PadState> pads, uint64_t now = 0)
{
    const Keys none;
    // The list is in player order and may be shorter than the state's pad list; its own length is
    // what the mapping is told.
    return tq_input_map(s, none.state, SDL_NUM_SCANCODES, pads.begin(), int32_t(pads.size()), now);
}

TEST(InputMap, NothingHeldIsAllReleased)
{
    const InputWords w = map_keys(InputState{}, Keys{});
    EXPECT_EQ(w.buttons, 0xFFFF);
    EXPECT_EQ(w.directions, 0xFFFF);
    // The idle coin byte is 0xFE, not 0xFF: bit 0 is clear even with nothing held.
    EXPECT_EQ(w.coin, 0xFE);
    EXPECT_EQ(w.word(), 0xFFFFFFFFu);
}

TEST(InputMap, EachKeyClearsItsBit)
{
    struct Case {
        SDL_Scancode key;
        uint16_t buttons, directions;
        uint8_t coin;
    };
    // A held key clears one bit of one word. For example, key 5 clears bit 4 of the coin byte,
    // 0xFE & ~0x10 = 0xEE, and leaves both other words at 0xFFFF. The A and 6 keys are unmapped
    // and must change nothing.
    const Case cases[] = {
        {SDL_SCANCODE_Z, 0xFFFE, 0xFFFF, 0xFE},  {SDL_SCANCODE_X, 0xFFFD, 0xFFFF, 0xFE},
        {SDL_SCANCODE_C, 0xFFFB, 0xFFFF, 0xFE},  {SDL_SCANCODE_V, 0xFFF7, 0xFFFF, 0xFE},
        {SDL_SCANCODE_F2, 0xFEFF, 0xFFFF, 0xFE}, {SDL_SCANCODE_F1, 0xFDFF, 0xFFFF, 0xFE},
        {SDL_SCANCODE_1, 0xEFFF, 0xFFFF, 0xFE},  {SDL_SCANCODE_2, 0xDFFF, 0xFFFF, 0xFE},
        {SDL_SCANCODE_UP, 0xFFFF, 0xFFFE, 0xFE}, {SDL_SCANCODE_DOWN, 0xFFFF, 0xFFFD, 0xFE},
        {SDL_SCANCODE_LEFT, 0xFFFF, 0xFFFB, 0xFE}, {SDL_SCANCODE_RIGHT, 0xFFFF, 0xFFF7, 0xFE},
        {SDL_SCANCODE_5, 0xFFFF, 0xFFFF, 0xEE},
        {SDL_SCANCODE_A, 0xFFFF, 0xFFFF, 0xFE},  {SDL_SCANCODE_6, 0xFFFF, 0xFFFF, 0xFE},
    };
    for (const Case& c : cases) {
        const InputWords w = map_keys(InputState{}, Keys{c.key});
        EXPECT_EQ(w.buttons, c.buttons) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(w.directions, c.directions) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(w.coin, c.coin) << SDL_GetScancodeName(c.key);
    }
}

TEST(InputMap, PadControlsUseThePadsNibble)
{
    struct Case {
        SDL_GameControllerButton button;
        bool direction;
        int bit;  // for pad 1; pad 2 is four higher
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, true, 0},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 2},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 3},
        {SDL_CONTROLLER_BUTTON_A, false, 0},         {SDL_CONTROLLER_BUTTON_B, false, 1},
        {SDL_CONTROLLER_BUTTON_X, false, 2},         {SDL_CONTROLLER_BUTTON_Y, false, 3},
    };
    const InputState s = with_pads(2);
    for (const Case& c : cases) {
        for (int i = 0; i < 2; ++i) {
            const PadState none;
            const PadState held = pad({c.button});
            const InputWords w = i == 0 ? map_pads(s, {held, none}) : map_pads(s, {none, held});
            // Each pad owns four neighbouring bits. D-pad right on pad 2 gives 4 * 1 + 3 = 7, so
            // the expected word is 0xFFFF without bit 7, or 0xFF7F.
            const uint16_t want = uint16_t(~(1u << (4 * i + c.bit)));
            EXPECT_EQ(c.direction ? w.directions : w.buttons, want) << c.button << " pad " << i;
            // The word the control does not belong to must stay fully released.
            EXPECT_EQ(c.direction ? w.buttons : w.directions, 0xFFFF) << c.button << " pad " << i;
        }
    }
}

TEST(InputMap, StickNeedsToPassTheDeadZone)
{
    struct Case {
        int16_t x, y;
        uint16_t directions;
    };
    // A deflection of exactly 12000 still counts as rest; 12001 is the first that presses.
    // Positive y is down. The last case pushes left (bit 2) and down (bit 1) at once, 0xFFFF - 4 -
    // 2 = 0xFFF9, and uses -32768, which has no positive counterpart in 16 bits.
    const Case cases[] = {
        {-12000, 0, 0xFFFF}, {-12001, 0, 0xFFFB}, {12000, 0, 0xFFFF},  {12001, 0, 0xFFF7},
        {0, -12000, 0xFFFF}, {0, -12001, 0xFFFE}, {0, 12000, 0xFFFF},  {0, 12001, 0xFFFD},
        {-32768, 32767, 0xFFF9},
    };
    const InputState s = with_pads(1);
    for (const Case& c : cases)
        EXPECT_EQ(map_pads(s, {pad({}, c.x, c.y)}).directions, c.directions) << c.x << "," << c.y;
}

TEST(InputMap, KeyboardAndPadOnePressTheSameBits)
{
    const InputState s = with_pads(1);
    const Keys keys{SDL_SCANCODE_UP};
    const PadState p = pad({SDL_CONTROLLER_BUTTON_DPAD_UP});
    const InputWords w = tq_input_map(s, keys.state, SDL_NUM_SCANCODES, &p, 1, 0);
    // Two sources on one direction clear the bit once, the same word as either gives alone.
    EXPECT_EQ(w.directions, 0xFFFE);
}

TEST(InputMap, StartNeedsBackReleasedAndNoCombo)
{
    InputState s = with_pads(2);
    const PadState none;
    // START is bit 12 for pad 1 (0xEFFF) and bit 13 for pad 2 (0xDFFF).
    EXPECT_EQ(map_pads(s, {none, pad({SDL_CONTROLLER_BUTTON_START})}).buttons, 0xDFFF);
    EXPECT_EQ(map_pads(s, {pad({SDL_CONTROLLER_BUTTON_START})}).buttons, 0xEFFF);
    EXPECT_EQ(map_pads(s, {pad({SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK})}).buttons,
              0xFFFF);
    // The latch is set by hand with BACK not held, which separates its effect from that of a held
    // BACK in the line before.
    s.combo_held[0] = true;
    EXPECT_EQ(map_pads(s, {pad({SDL_CONTROLLER_BUTTON_START})}).buttons, 0xFFFF);
    const PadState start = pad({SDL_CONTROLLER_BUTTON_START});
    EXPECT_EQ(map_pads(s, {none, start}).buttons, 0xDFFF) << "pad 1's combo leaves pad 2's START";
    EXPECT_EQ(map_pads(s, {none, pad({SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK})}).buttons,
              0xFFFF);
    s.combo_held[0] = false;
    s.combo_held[1] = true;
    // Both pads hold START, so without the latch the word would be 0xCFFF; only pad 1's bit 12 is
    // cleared.
    EXPECT_EQ(map_pads(s, {start, start}).buttons, 0xEFFF) << "pad 2's combo holds back its own START only";
}

TEST(InputMap, OpenMenuReleasesEverything)
{
    InputState s = with_pads(1);
    s.menu_open = true;
    // The deadline lies ahead of the time 0 used below, so a coin pulse is in progress and the
    // open menu has to hide that as well as the held controls.
    s.coin_deadline[0] = 1000 * kMs;
    const Keys keys{SDL_SCANCODE_Z, SDL_SCANCODE_UP, SDL_SCANCODE_5};
    const PadState p = pad({SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}, -32768);
    const InputWords w = tq_input_map(s, keys.state, SDL_NUM_SCANCODES, &p, 1, 0);
    EXPECT_EQ(w.word(), 0xFFFFFFFFu);
    EXPECT_EQ(w.coin, 0xFE);
}

// Feeds one button event on pad `device`, whose held buttons are `held`.
InputEffect button(InputState& s, SDL_JoystickID device, SDL_GameControllerButton b, bool down,
                   std::initializer_list<SDL_GameControllerButton> held, uint64_t now = 0)
{
    // In the tap and combo tests the held list is the pad after the event: a press of BACK
    // includes BACK, its release leaves it out.
    return tq_input_pad_button(s, device, b, down, pad(held), now);
}

TEST(GamepadStates, BackTapDropsOneCoinForAPulse)
{
    InputState s = with_pads(2);
    const PadState none;
    button(s, 100, SDL_CONTROLLER_BUTTON_BACK, true, {SDL_CONTROLLER_BUTTON_BACK}, 0);
    EXPECT_EQ(map_pads(s, {none, none}, 50 * kMs).coin, 0xFE) << "nothing while BACK is held";
    // The coin falls on release, not on press, because until then BACK may still become part of
    // the menu combo.
    button(s, 100, SDL_CONTROLLER_BUTTON_BACK, false, {}, 100 * kMs);
    struct Case {
        uint64_t now;
        uint8_t coin;
    };
    // The pulse lasts 120 ms from the release at 100 ms, so it ends at 220 ms. The deadline itself
    // is excluded: one nanosecond earlier still reads 0xEE, and 220 ms reads 0xFE.
    const Case cases[] = {{100 * kMs, 0xEE}, {219 * kMs, 0xEE}, {220 * kMs - 1, 0xEE},
                          {220 * kMs, 0xFE}, {500 * kMs, 0xFE}};
    for (const Case& c : cases) EXPECT_EQ(map_pads(s, {none, none}, c.now).coin, c.coin) << c.now;

    // Pad 2's coin is slot B.
    button(s, 101, SDL_CONTROLLER_BUTTON_BACK, false, {}, 1000 * kMs);
    // Slot B is bit 5, 0xFE & ~0x20 = 0xDE. Pad 1's pulse ended long before, otherwise this would
    // read 0xCE.
    EXPECT_EQ(map_pads(s, {none, none}, 1000 * kMs).coin, 0xDE);
}

TEST(GamepadStates, BackWithStartTogglesTheMenuWithoutCoinOrStart)
{
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The state is new for each pad, since a round ends with its combo still held.
        InputState s = with_pads(2);
        const SDL_JoystickID id = 100 + i;
        const int other = 1 - i;
        EXPECT_EQ(button(s, id, SDL_CONTROLLER_BUTTON_BACK, true, {SDL_CONTROLLER_BUTTON_BACK}).action,
                  InputAction::none);
        const InputEffect e = button(s, id, SDL_CONTROLLER_BUTTON_START, true,
                                     {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START});
        EXPECT_EQ(e.action, InputAction::menu_opened);
        EXPECT_TRUE(s.menu_open);
        EXPECT_TRUE(s.combo_held[i]);
        EXPECT_FALSE(s.combo_held[other]);

        // START released first: while BACK stays down the combo keeps START from the game.
        button(s, id, SDL_CONTROLLER_BUTTON_START, false, {SDL_CONTROLLER_BUTTON_BACK}, 10 * kMs);
        button(s, id, SDL_CONTROLLER_BUTTON_BACK, false, {}, 20 * kMs);
        EXPECT_FALSE(s.combo_held[i]);
        // Zero is the untouched value of a deadline, so this shows that no pulse was started at
        // all, not just that one has run out.
        EXPECT_EQ(s.coin_deadline[i], 0u) << "the combo's release drops no coin";
        EXPECT_EQ(s.coin_deadline[other], 0u);

        // The same combo closes the menu again.
        button(s, id, SDL_CONTROLLER_BUTTON_START, true, {SDL_CONTROLLER_BUTTON_START});
        EXPECT_TRUE(s.menu_open) << "START alone does nothing";
        // The buttons go down in the opposite order this time: whichever of the two comes second
        // completes the combo.
        EXPECT_EQ(button(s, id, SDL_CONTROLLER_BUTTON_BACK, true,
                         {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START})
                      .action,
                  InputAction::menu_closed);
        EXPECT_FALSE(s.menu_open);
    }
}

TEST(GamepadStates, GuideAndNavigationReachTheMenuFromAnyDevice)
{
    InputState s = with_pads(0);
    // This id is not in the pad list, which shows that menu control does not depend on being a
    // player's pad.
    constexpr SDL_JoystickID stranger = 77;
    // With the menu closed, A is a game button and yields no menu key; GUIDE acts on its press and
    // ignores its release.
    EXPECT_EQ(button(s, stranger, SDL_CONTROLLER_BUTTON_A, true, {}).action, InputAction::none);
    EXPECT_EQ(button(s, stranger, SDL_CONTROLLER_BUTTON_GUIDE, false, {}).action, InputAction::none);
    EXPECT_EQ(button(s, stranger, SDL_CONTROLLER_BUTTON_GUIDE, true, {}).action,
              InputAction::menu_opened);

    struct Case {
        SDL_GameControllerButton b;
        InputAction action;
        SDL_Keycode key;
    };
    // Navigation buttons are turned into the keys the menu already understands, while the shoulder
    // buttons have tab actions of their own and carry no key. X and BACK alone do nothing.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, InputAction::menu_key, SDLK_RETURN},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, InputAction::menu_key, SDLK_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, InputAction::menu_key, SDLK_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, InputAction::menu_key, SDLK_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, InputAction::menu_key, SDLK_RIGHT},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, InputAction::prev_tab, SDLK_UNKNOWN},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, InputAction::next_tab, SDLK_UNKNOWN},
        {SDL_CONTROLLER_BUTTON_X, InputAction::none, SDLK_UNKNOWN},
        {SDL_CONTROLLER_BUTTON_BACK, InputAction::none, SDLK_UNKNOWN},
    };
    for (const Case& c : cases) {
        const InputEffect e = button(s, stranger, c.b, true, {c.b});
        EXPECT_EQ(e.action, c.action) << c.b;
        EXPECT_EQ(e.key, c.key) << c.b;
        // A release yields no action, so one push moves the menu by one step.
        EXPECT_EQ(button(s, stranger, c.b, false, {}).action, InputAction::none) << c.b;
        EXPECT_TRUE(s.menu_open) << c.b;
    }
    EXPECT_EQ(button(s, stranger, SDL_CONTROLLER_BUTTON_B, true, {}).action, InputAction::menu_closed);
    EXPECT_FALSE(s.menu_open);
}

TEST(KeyEvents, MenuPauseAndFullscreen)
{
    InputState s;
    EXPECT_EQ(tq_input_key_down(s, SDLK_z, false).action, InputAction::none);
    EXPECT_EQ(tq_input_key_down(s, SDLK_ESCAPE, false).action, InputAction::menu_opened);
    // Without the repeat check, holding Escape would flip the menu open and shut.
    EXPECT_EQ(tq_input_key_down(s, SDLK_ESCAPE, true).action, InputAction::none) << "repeat";
    EXPECT_TRUE(s.menu_open);

    const InputEffect key = tq_input_key_down(s, SDLK_DOWN, false);
    EXPECT_EQ(key.action, InputAction::menu_key);
    EXPECT_EQ(key.key, SDLK_DOWN);

    // P flips the pause while the menu is open and does not reach it.
    EXPECT_EQ(tq_input_key_down(s, SDLK_p, false).action, InputAction::none);
    EXPECT_TRUE(s.pause);
    EXPECT_TRUE(s.menu_open);
    // F11 keeps its own action while the menu is open and is not handed on as a menu key.
    EXPECT_EQ(tq_input_key_down(s, SDLK_F11, false).action, InputAction::fullscreen);
    EXPECT_EQ(tq_input_key_down(s, SDLK_TAB, false).action, InputAction::menu_closed);
    // Closing the menu has left the pause on, so a second P is needed to lift it.
    tq_input_key_down(s, SDLK_p, false);
    EXPECT_FALSE(s.pause);
}

TEST(KeyEvents, TheEmulationStandsStillWhileTheMenuIsOpenOrPaused)
{
    // The emulation is paused when either flag is set; they are kept apart so that closing the
    // menu does not undo a pause made with P.
    const struct {
        bool menu_open, pause, paused;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        InputState s;
        s.menu_open = c.menu_open;
        s.pause = c.pause;
        EXPECT_EQ(tq_input_paused(s), c.paused) << c.menu_open << c.pause;
    }
}

TEST(KeyEvents, MenuResultClosesOrQuits)
{
    InputState s;
    s.menu_open = true;
    // The first flag closes the menu and the second quits; with both false the menu stays open.
    tq_input_menu_result(s, false, false);
    EXPECT_TRUE(s.menu_open);
    tq_input_menu_result(s, true, false);
    EXPECT_FALSE(s.menu_open);
    EXPECT_TRUE(s.running);
    s.menu_open = true;
    tq_input_menu_result(s, true, true);
    EXPECT_FALSE(s.running);
}

TEST(GamepadList, AddedOnceAndRemovalMovesPadsUp)
{
    InputState s;
    EXPECT_TRUE(tq_input_pad_added(s, PadSlot{5, nullptr}));
    // Pads are told apart by id, so a repeated arrival is refused and takes no second slot.
    EXPECT_FALSE(tq_input_pad_added(s, PadSlot{5, nullptr}));
    EXPECT_TRUE(tq_input_pad_added(s, PadSlot{9, nullptr}));
    EXPECT_TRUE(tq_input_pad_added(s, PadSlot{12, nullptr}));
    EXPECT_EQ(s.pads.size(), 3u);
    EXPECT_EQ(tq_input_player_pad(s, 9), 1);
    // The third pad is kept in the list all the same, so it can move up when an earlier one
    // leaves.
    EXPECT_EQ(tq_input_player_pad(s, 12), -1) << "a third pad drives no player";

    // Removal hands back the slot that was taken out and closes the gap: ids 5, 9, 12 become 9,
    // 12, which makes them players 1 and 2.
    EXPECT_EQ(tq_input_pad_removed(s, 5).id, 5);
    EXPECT_EQ(tq_input_player_pad(s, 9), 0);
    EXPECT_EQ(tq_input_player_pad(s, 12), 1);
    // Removing an unknown id returns a slot with id -1 instead of failing.
    EXPECT_EQ(tq_input_pad_removed(s, 5).id, -1);

    // The former second pad now presses player 1's bits.
    const InputWords w = map_pads(s, {pad({SDL_CONTROLLER_BUTTON_A})});
    EXPECT_EQ(w.buttons, 0xFFFE);
}

}  // namespace
