/*
 * Drives the settings menu without a window and checks what a key does to its tab, its row and the
 * settings. Table rows go through run_cases, which presses one key on a fresh MenuUI and compares
 * the settings with a separately edited copy. The text tests compare the item labels and help
 * lines. The MenuSave fixture covers what touches the disk: saving, quitting, resetting and failed
 * writes, with one long walk that feeds key and pad events through InputState. Tabs are numbered 0
 * to 3, and row -1 stands for the tab bar above the items.
 */
#include "host/menu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

// The tuple holds references, so the Settings must outlive it; a temporary such as read_back()
// lives until the end of the full EXPECT_EQ expression, which is long enough. Equality covers just
// the fields tied here, so a field added to Settings goes unnoticed by these tests until it is
// added to this list.
auto fields(const Settings& s) {
  return std::tie(s.rom, s.window_scale, s.render_scale, s.aspect, s.linear, s.show_fps,
                  s.fullscreen, s.volume, s.boost_db, s.audio_remaster, s.hd_textures, s.bezel,
                  s.bezel_controls, s.bezel_hud, s.scanlines, s.renderer);
}

using Edit = std::function<void(Settings&)>;
// As `before` it leaves the defaults in place; as `change` it demands that the key leave the
// settings untouched.
void nothing(Settings&) {}

// One key press with the state it meets and the state it must leave. It is an aggregate filled by
// position, so the order of the fields is the column order of the tables below.
struct KeyCase {
  const char* what;
  int tab, row;
  Edit before;  // settings the key meets, from the defaults
  uint32_t key;
  int want_tab, want_row;
  Edit change;  // what the key must do to those settings; nothing else may change
  // Last and defaulted, so that only the rows expecting a window change need to spell it out.
  bool fullscreen_changed = false;
};

// Every case gets its own menu and settings, so rows can be reordered or removed without affecting
// one another. Closing and quitting are ruled out for all of them, which is why Return on the save
// and quit items is tested through MenuSave instead.
void run_cases(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both start from the defaults and take the same `before`; only `want` takes `change`. The key
    // is applied to `s` alone, so a stray edit to another compared field shows up as a difference.
    Settings s, want;
    c.before(s);
    c.before(want);
    c.change(want);
    MenuUI menu;
    menu.tab = c.tab;
    menu.row = c.row;
    const MenuResult r = menu.handle_key(c.key, s);
    EXPECT_EQ(menu.tab, c.want_tab);
    EXPECT_EQ(menu.row, c.want_row);
    EXPECT_EQ(fields(s), fields(want));
    EXPECT_FALSE(r.close);
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.fullscreen_changed, c.fullscreen_changed);
  }
}

// The tab bar is one more stop in the vertical cycle: on tab 0, up goes 0, -1, 5 and down goes 5,
// -1, 0. Switching tabs keeps the row unless the new tab is shorter: row 5 of tab 0 becomes row 2
// on tab 1, whose three items end there. A row of -1 survives the switch, so the focus stays on
// the tab bar.
TEST(MenuKeys, RowAndTabMovement) {
  run_cases({
      {"up from the first item to the tab bar", 0, 0, nothing, SDLK_UP, 0, -1, nothing},
      {"up from the tab bar to the last item", 0, -1, nothing, SDLK_UP, 0, 5, nothing},
      {"up from the tab bar on a short tab", 1, -1, nothing, SDLK_UP, 1, 2, nothing},
      {"up one item", 2, 3, nothing, SDLK_UP, 2, 2, nothing},
      {"down from the last item to the tab bar", 0, 5, nothing, SDLK_DOWN, 0, -1, nothing},
      {"down from the tab bar to the first item", 3, -1, nothing, SDLK_DOWN, 3, 0, nothing},
      {"down one item", 1, 1, nothing, SDLK_DOWN, 1, 2, nothing},
      {"e to a shorter tab keeps the row inside it", 0, 5, nothing, 'e', 1, 2, nothing},
      {"page down does the same", 0, 4, nothing, SDLK_PAGEDOWN, 1, 2, nothing},
      {"e from the last tab wraps", 3, 1, nothing, 'e', 0, 1, nothing},
      {"q from the first tab wraps", 0, 5, nothing, 'q', 3, 2, nothing},
      {"page up", 2, 0, nothing, SDLK_PAGEUP, 1, 0, nothing},
      {"tab switch keeps the tab bar focus", 1, -1, nothing, 'e', 2, -1, nothing},
      {"left on the tab bar", 0, -1, nothing, SDLK_LEFT, 3, -1, nothing},
      {"right on the tab bar", 3, -1, nothing, SDLK_RIGHT, 0, -1, nothing},
      {"return on the tab bar enters the items", 2, -1, nothing, SDLK_RETURN, 2, 0, nothing},
      {"upper-case Q is no tab key", 1, 0, nothing, 'Q', 1, 0, nothing},
      {"other keys do nothing", 0, 2, nothing, SDLK_SPACE, 0, 2, nothing},
      {"escape is the caller's", 0, 2, nothing, SDLK_ESCAPE, 0, 2, nothing},
  });
}

// Choices wrap around while volume and boost stop at their ends: volume 95 plus 10 gives 100, and
// boost 22 plus 3 gives 24. Return acts like Right on choices and switches but leaves volume and
// boost alone. The cases that start from `nothing` rely on the defaults, such as a boost of 18
// becoming 21.
TEST(MenuKeys, ValueStepsAndWrap) {
  using S = Settings;
  // The member pointer and the value are captured by copy, because the Edit is stored in the case
  // and runs after this call has returned.
  auto set = [](auto S::*field, auto v) { return Edit([=](S& s) { s.*field = v; }); };
  // Negates whatever `before` left in the field, so the same expectation serves a switch going on
  // or off.
  auto flip = [](bool S::*field) { return Edit([=](S& s) { s.*field = !(s.*field); }); };
  run_cases({
      {"hd flips on right", 0, 0, nothing, SDLK_RIGHT, 0, 0, flip(&S::hd_textures)},
      {"hd flips on left", 0, 0, set(&S::hd_textures, true), SDLK_LEFT, 0, 0, flip(&S::hd_textures)},
      {"hd flips on return", 0, 0, nothing, SDLK_RETURN, 0, 0, flip(&S::hd_textures)},
      {"scale 4 right wraps to 1", 0, 1, set(&S::render_scale, 4), SDLK_RIGHT, 0, 1, set(&S::render_scale, 1)},
      {"scale 1 left wraps to 4", 0, 1, set(&S::render_scale, 1), SDLK_LEFT, 0, 1, set(&S::render_scale, 4)},
      {"scale return steps forward", 0, 1, set(&S::render_scale, 2), SDLK_RETURN, 0, 1, set(&S::render_scale, 3)},
      {"aspect 2 right wraps to 0", 0, 2, set(&S::aspect, 2), SDLK_RIGHT, 0, 2, set(&S::aspect, 0)},
      {"aspect 0 left wraps to 2", 0, 2, nothing, SDLK_LEFT, 0, 2, set(&S::aspect, 2)},
      {"aspect return steps forward", 0, 2, set(&S::aspect, 1), SDLK_RETURN, 0, 2, set(&S::aspect, 2)},
      {"filter flips", 0, 3, nothing, SDLK_LEFT, 0, 3, flip(&S::linear)},
      {"fullscreen flips and tells", 0, 4, nothing, SDLK_RETURN, 0, 4, flip(&S::fullscreen), true},
      {"fullscreen off tells too", 0, 4, set(&S::fullscreen, true), SDLK_LEFT, 0, 4, flip(&S::fullscreen), true},
      {"fps overlay flips", 0, 5, nothing, SDLK_RIGHT, 0, 5, flip(&S::show_fps)},
      {"audio engine flips", 1, 0, nothing, SDLK_RETURN, 1, 0, flip(&S::audio_remaster)},
      {"volume 95 right stops at 100", 1, 1, set(&S::volume, 95), SDLK_RIGHT, 1, 1, set(&S::volume, 100)},
      {"volume 5 left stops at 0", 1, 1, set(&S::volume, 5), SDLK_LEFT, 1, 1, set(&S::volume, 0)},
      {"volume left steps by 10", 1, 1, set(&S::volume, 50), SDLK_LEFT, 1, 1, set(&S::volume, 40)},
      {"return leaves the volume", 1, 1, set(&S::volume, 50), SDLK_RETURN, 1, 1, nothing},
      {"boost right steps by 3", 1, 2, nothing, SDLK_RIGHT, 1, 2, set(&S::boost_db, 21)},
      {"boost 22 right stops at 24", 1, 2, set(&S::boost_db, 22), SDLK_RIGHT, 1, 2, set(&S::boost_db, 24)},
      {"boost 1 left stops at 0", 1, 2, set(&S::boost_db, 1), SDLK_LEFT, 1, 2, set(&S::boost_db, 0)},
      {"return leaves the boost", 1, 2, nothing, SDLK_RETURN, 1, 2, nothing},
      {"bezel flips", 2, 0, nothing, SDLK_LEFT, 2, 0, flip(&S::bezel)},
      {"controls flip", 2, 1, nothing, SDLK_RIGHT, 2, 1, flip(&S::bezel_controls)},
      {"hud flips", 2, 2, nothing, SDLK_RETURN, 2, 2, flip(&S::bezel_hud)},
      {"scanlines 2 right wraps to 0", 2, 3, set(&S::scanlines, 2), SDLK_RIGHT, 2, 3, set(&S::scanlines, 0)},
      {"scanlines 0 left wraps to 2", 2, 3, nothing, SDLK_LEFT, 2, 3, set(&S::scanlines, 2)},
      {"left on save does nothing", 3, 0, nothing, SDLK_LEFT, 3, 0, nothing},
      {"right on reset does nothing", 3, 1, set(&S::volume, 30), SDLK_RIGHT, 3, 1, nothing},
      {"right on quit does nothing", 3, 2, nothing, SDLK_RIGHT, 3, 2, nothing},
      {"reset keeps the rom",
       3, 1, [](S& s) { s.rom = "roms/x.zip"; s.volume = 30; s.bezel = false; s.renderer = "opengl"; s.aspect = 2; },
       SDLK_RETURN, 3, 1, [](S& s) { s.reset_defaults(); }},
  });
}

// Choices are expected to wrap by remainder, not to be clamped first: aspect 7 going right is 8
// mod 3 = 2, where clamping to 2 and then stepping would give 0. Scale counts from 1, so 0 going
// left is (0 - 1 - 1) mod 4 = 2, plus 1 = 3. The INT_MAX and INT_MIN rows need a step that does
// not overflow int. Volume and boost step first and are then limited: 150 - 10 = 140 becomes 100,
// and -7 + 3 = -4 becomes 0.
TEST(MenuKeys, OutOfRangeValuesComeBackIntoRange) {
  using S = Settings;
  auto set = [](int S::*field, int v) { return Edit([=](S& s) { s.*field = v; }); };
  run_cases({
      {"aspect 7 right", 0, 2, set(&S::aspect, 7), SDLK_RIGHT, 0, 2, set(&S::aspect, 2)},
      {"aspect -5 left", 0, 2, set(&S::aspect, -5), SDLK_LEFT, 0, 2, set(&S::aspect, 0)},
      {"scale 0 left", 0, 1, set(&S::render_scale, 0), SDLK_LEFT, 0, 1, set(&S::render_scale, 3)},
      {"scale INT_MAX right", 0, 1, set(&S::render_scale, INT_MAX), SDLK_RIGHT, 0, 1, set(&S::render_scale, 4)},
      {"scanlines INT_MIN left", 2, 3, set(&S::scanlines, INT_MIN), SDLK_LEFT, 2, 3, set(&S::scanlines, 0)},
      {"volume 150 left", 1, 1, set(&S::volume, 150), SDLK_LEFT, 1, 1, set(&S::volume, 100)},
      {"volume INT_MAX right", 1, 1, set(&S::volume, INT_MAX), SDLK_RIGHT, 1, 1, set(&S::volume, 100)},
      {"boost -7 right", 1, 2, set(&S::boost_db, -7), SDLK_RIGHT, 1, 2, set(&S::boost_db, 0)},
      {"a row past the items edits nothing", 1, 7, nothing, SDLK_RIGHT, 1, 7, nothing},
      {"a tab that does not exist edits nothing", 9, 0, nothing, SDLK_RETURN, 9, 0, nothing},
      {"and its tab bar wraps into range", 9, -1, nothing, SDLK_RIGHT, 2, -1, nothing},
      {"e from a negative tab", -6, 0, nothing, 'e', 3, 0, nothing},
  });
}

TEST(MenuTabs, CountsAndTabSwitchRow) {
  const int counts[] = {6, 3, 4, 3};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(MenuUI::item_count(t), counts[t]);
  // A tab that does not exist counts as having one item, not none.
  for (int t : {-1, 4, 100}) EXPECT_EQ(MenuUI::item_count(t), 1);

  // Coming back to the first tab does not restore row 5: the row was cut to 2 on the shorter tab
  // and the old value is not remembered.
  MenuUI menu;
  menu.row = 5;
  menu.next_tab();
  EXPECT_EQ(menu.tab, 1);
  EXPECT_EQ(menu.row, 2);
  menu.prev_tab();
  EXPECT_EQ(menu.tab, 0);
  EXPECT_EQ(menu.row, 2);

  // Opening keeps the tab but moves the focus off the tab bar to the first item.
  menu.tab = 2;
  menu.row = -1;
  menu.open();
  EXPECT_EQ(menu.tab, 2);
  EXPECT_EQ(menu.row, 0);
}

// The scale label shows the effective scale: with HD textures on, the default reads 2x instead of
// 1x, while a chosen 3 stays 3x. The size is 320x232 times that scale, so the INT_MAX row needs a
// product wider than 32 bits. A value without a label shows as "?", and a tab or row without an
// item gives an empty string.
TEST(MenuText, ItemsShowTheirValues) {
  struct Case { int tab, row; Edit edit; const char* text; };
  using S = Settings;
  const Case cases[] = {
      {0, 0, nothing, "HD Textures       < Off (Original) >"},
      {0, 0, [](S& s) { s.hd_textures = true; }, "HD Textures       < ON (HD xBR) >"},
      {0, 1, nothing, "Resolution Scale  < 1x (320x232) >"},
      {0, 1, [](S& s) { s.hd_textures = true; }, "Resolution Scale  < 2x (640x464) >"},
      {0, 1, [](S& s) { s.hd_textures = true; s.render_scale = 3; }, "Resolution Scale  < 3x (960x696) >"},
      {0, 1, [](S& s) { s.render_scale = 4; }, "Resolution Scale  < 4x (1280x928) >"},
      {0, 2, nothing, "Aspect Ratio      < 4:3 original >"},
      {0, 2, [](S& s) { s.aspect = 1; }, "Aspect Ratio      < Integer >"},
      {0, 2, [](S& s) { s.aspect = 2; }, "Aspect Ratio      < Stretch >"},
      {0, 3, nothing, "Texture Filter    < Nearest >"},
      {0, 3, [](S& s) { s.linear = true; }, "Texture Filter    < Bilinear >"},
      {0, 4, nothing, "Fullscreen        < Off >"},
      {0, 5, [](S& s) { s.show_fps = true; }, "FPS Overlay       < On >"},
      {1, 0, nothing, "Audio Engine      < REMASTER (HD DSP) >"},
      {1, 0, [](S& s) { s.audio_remaster = false; }, "Audio Engine      < Original (Vexmor QJ) >"},
      {1, 1, nothing, "Master Volume     < 100% >"},
      {1, 2, nothing, "Audio Boost       < +18 dB >"},
      {2, 0, nothing, "16:9 Bezel Frame  < On >"},
      {2, 1, [](S& s) { s.bezel_controls = false; }, "Animated Controls < Off >"},
      {2, 2, nothing, "Boss & Minimap    < On >"},
      {2, 3, nothing, "CRT Scanlines     < Off >"},
      {2, 3, [](S& s) { s.scanlines = 1; }, "CRT Scanlines     < Subtle >"},
      {3, 0, nothing, "Save Settings & Resume"},
      {3, 1, nothing, "Reset Defaults"},
      {3, 2, nothing, "Quit Tessarine"},
      // Values no table has a label for.
      {0, 2, [](S& s) { s.aspect = 3; }, "Aspect Ratio      < ? >"},
      {2, 3, [](S& s) { s.scanlines = -1; }, "CRT Scanlines     < ? >"},
      {0, 1, [](S& s) { s.render_scale = INT_MAX; }, "Resolution Scale  < 2147483647x (687194767040x498216206104) >"},
      {3, 3, nothing, ""},
      {4, 0, nothing, ""},
      {1, -1, nothing, ""},
  };
  for (const Case& c : cases) {
    Settings s;
    c.edit(s);
    EXPECT_EQ(MenuUI::item_text(c.tab, c.row, s), c.text) << c.tab << "," << c.row;
  }
}

// The last three cases share one fallback hint: the tab bar, a row just past the items, and a tab
// that does not exist.
TEST(MenuText, HelpLineFollowsTheFocus) {
  struct Case { int tab, row; const char* help; };
  const Case cases[] = {
      {0, 0, "Real-time HD xBR upscaling (live toggle)"},
      {0, 1, "Internal / HD scale multiplier (1x-4x)"},
      {0, 2, "Screen aspect when 16:9 bezel is off"},
      {0, 3, "Output texture sampling filter"},
      {0, 4, "Toggle fullscreen display mode (F11)"},
      {0, 5, "Show live emulation FPS & renderer"},
      {1, 0, "Toggle Original arcade vs HD Remaster DSP"},
      {1, 1, "Master output volume (0% - 100%)"},
      {1, 2, "Pre-limiter gain boost (0 to +24 dB)"},
      {2, 0, "16:9 cockpit bezel (auto-hides on 4:3)"},
      {2, 1, "Animated joystick & buttons on left bezel"},
      {2, 2, "Boss portrait, HP, radar & branch minimap"},
      {2, 3, "Optional CRT scanlines on game viewport"},
      {3, 0, "Save settings.ini and resume game"},
      {3, 1, "Restore default Video/Audio/Bezel config"},
      {3, 2, "Save settings and exit Tessarine"},
      {0, -1, "Left/Right or Q/E (L1/R1) to switch tabs"},
      {1, 3, "Left/Right or Q/E (L1/R1) to switch tabs"},
      {7, 0, "Left/Right or Q/E (L1/R1) to switch tabs"},
  };
  for (const Case& c : cases) {
    MenuUI menu;
    menu.tab = c.tab;
    menu.row = c.row;
    EXPECT_EQ(menu.help_text(), c.help) << c.tab << "," << c.row;
  }
}

// settings.ini of the save items, in a temporary place of this process.
class MenuSave : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time from sharing the file.
  std::string path = ::testing::TempDir() + "tq_menu_" + std::to_string(::getpid()) + ".ini";
  // Clears a leftover from an earlier process with the same id, since ResetWritesNothing takes the
  // file's absence as proof that nothing was written.
  void SetUp() override { std::remove(path.c_str()); }
  void TearDown() override { std::remove(path.c_str()); }

  // The marker in `rom` must be replaced by the load. If the file is missing or holds no rom, the
  // marker stays and the comparison with the saved settings fails.
  Settings read_back() const {
    Settings s;
    s.rom = "not read";
    s.load(path.c_str());
    return s;
  }
  // Tab 3 is SYSTEM: row 0 saves and resumes, row 1 resets, row 2 saves and quits.
  MenuUI menu_at(int row, const std::string& where) const {
    MenuUI m;
    m.tab = 3;
    m.row = row;
    m.settings_path = where;
    return m;
  }
  // The parent directory is assumed not to exist, so opening the file for writing fails.
  static constexpr const char* kNowhere = "/nonexistent-dir/settings.ini";
};

TEST_F(MenuSave, SaveAndResumeWritesAndCloses) {
  Settings s;
  s.rom = "roms/q.zip";
  s.volume = 40;
  s.hd_textures = true;
  MenuUI menu = menu_at(0, path);
  const MenuResult r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_TRUE(r.close);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(fields(read_back()), fields(s));
}

TEST_F(MenuSave, QuitWritesAndQuits) {
  Settings s;
  s.scanlines = 2;
  MenuUI menu = menu_at(2, path);
  const MenuResult r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_TRUE(r.quit);
  EXPECT_FALSE(r.close);
  EXPECT_EQ(fields(read_back()), fields(s));
}

// Reset changes the settings in memory only; they reach the file when a save or quit item is used.
TEST_F(MenuSave, ResetWritesNothing) {
  Settings s;
  MenuUI menu = menu_at(1, path);
  const MenuResult r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_FALSE(r.close || r.quit);
  EXPECT_FALSE(std::ifstream(path).good());
}

// A failed save must leave the player in the menu with a visible reason, and stderr must name the
// path that could not be written. The same menu object is then reused to show that the failure
// leaves no lasting state.
TEST_F(MenuSave, FailedSaveKeepsTheMenuOpenAndSaysSo) {
  Settings s;
  MenuUI menu = menu_at(0, kNowhere);
  ::testing::internal::CaptureStderr();
  MenuResult r = menu.handle_key(SDLK_RETURN, s);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.close);
  EXPECT_EQ(menu.help_text(), "Cannot write settings.ini");
  EXPECT_NE(err.find(kNowhere), std::string::npos) << err;

  // Still usable: it moves, and the warning goes with the next key.
  menu.handle_key(SDLK_DOWN, s);
  EXPECT_EQ(menu.row, 1);
  EXPECT_EQ(menu.help_text(), "Restore default Video/Audio/Bezel config");

  // Once the file can be written, the same item saves and closes.
  menu.handle_key(SDLK_UP, s);
  menu.settings_path = path;
  r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_TRUE(r.close);
  EXPECT_TRUE(std::ifstream(path).good());
}

// The main loop's keys and pad buttons as they reach the menu, the settings and the window.
TEST_F(MenuSave, InputEventsDriveTheMenuAndTheWindow) {
  // One InputState, menu and Settings are carried through the whole walk, so each step depends on
  // the tab, row and values left by the steps before it.
  InputState in;
  MenuUI menu;
  menu.settings_path = path;
  Settings s;
  // Each returns whether the window must follow the fullscreen setting.
  auto key = [&](SDL_Keycode k) { return tq_menu_follow_input(menu, in, s, tq_input_key_down(in, k, false)); };
  // The input call is an argument and therefore runs first; the menu then acts on its result, with
  // `in` already updated.
  auto pad = [&](SDL_GameControllerButton b) {
    return tq_menu_follow_input(menu, in, s, tq_input_pad_button(in, 7, b, true, PadState{}, 0));
  };

  // F11 works while the menu is closed and does not open it. Fullscreen is now on, which the steps
  // on the menu's own item rely on.
  EXPECT_TRUE(key(SDLK_F11));
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(in.menu_open);

  // The menu opens on its first item, wherever it was left.
  EXPECT_FALSE(key(SDLK_ESCAPE));
  for (int i = 0; i < 4; ++i) key(SDLK_DOWN);
  // An assertion that stops the test, because the later check that reopening returns to row 0
  // means something only if the row has moved.
  ASSERT_EQ(menu.row, 4);  // "Fullscreen"
  key(SDLK_ESCAPE);
  EXPECT_FALSE(in.menu_open);
  pad(SDL_CONTROLLER_BUTTON_GUIDE);
  EXPECT_TRUE(in.menu_open);
  EXPECT_EQ(menu.row, 0);

  // The fullscreen item has the window follow, from a pad or the keys; other items do not.
  for (int i = 0; i < 4; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  // Turns off what F11 turned on; Right then turns it on again, and both must report that the
  // window has to follow.
  EXPECT_TRUE(pad(SDL_CONTROLLER_BUTTON_A));
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(key(SDLK_RIGHT));
  EXPECT_TRUE(s.fullscreen);
  // Moves from row 4 to row 5, the FPS overlay, which changes a setting but asks nothing of the
  // window.
  key(SDLK_DOWN);
  EXPECT_FALSE(key(SDLK_RETURN));
  EXPECT_TRUE(s.show_fps);
  EXPECT_TRUE(in.menu_open);

  // The shoulders change tabs; SYSTEM's first item saves and closes, its last one quits.
  pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(menu.tab, 3);
  pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(menu.tab, 0);
  pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  // The row is 2 here: leaving row 5 of the first tab for SYSTEM cut it to the last of three
  // items, and the later switches kept it. Two steps up reach row 0, the save item.
  key(SDLK_UP);
  key(SDLK_UP);
  key(SDLK_RETURN);
  EXPECT_FALSE(in.menu_open);
  EXPECT_TRUE(in.running);
  EXPECT_TRUE(read_back().show_fps);
  // The menu reopens on SYSTEM, since the tab is kept, and at row 0, so two steps down reach the
  // quit item.
  key(SDLK_TAB);
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  key(SDLK_RETURN);
  EXPECT_FALSE(in.running);
}

// Quitting with an unwritable file takes two Returns in a row: the first reports the failure and
// offers to quit anyway, the second quits although the file still cannot be written. This avoids
// both losing settings silently and trapping the player in the menu.
TEST_F(MenuSave, FailedQuitAsksForASecondReturn) {
  Settings s;
  MenuUI menu = menu_at(2, kNowhere);
  ::testing::internal::CaptureStderr();
  MenuResult r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(menu.help_text(), "Cannot write settings.ini: Return quits");
  r = menu.handle_key(SDLK_RETURN, s);
  EXPECT_TRUE(r.quit);

  // Any other key in between takes the offer back; so do the tab keys and reopening.
  const std::function<void(MenuUI&)> interruptions[] = {
      [&](MenuUI& m) { m.handle_key(SDLK_DOWN, s); m.handle_key(SDLK_UP, s); },
      [&](MenuUI& m) { m.handle_key(SDLK_LEFT, s); },
      [](MenuUI& m) { m.next_tab(); m.prev_tab(); m.row = 2; },
      [](MenuUI& m) { m.open(); m.row = 2; },
  };
  // Each interruption ends on the quit item again, so the next Return would quit if the offer were
  // still open. Left, for example, changes nothing on that item yet still withdraws the offer, and
  // next_tab followed by prev_tab goes 3, 0, 3.
  for (const auto& interrupt : interruptions) {
    MenuUI m = menu_at(2, kNowhere);
    EXPECT_FALSE(m.handle_key(SDLK_RETURN, s).quit);
    interrupt(m);
    EXPECT_EQ(m.help_text(), "Save settings and exit Tessarine");
    // The help text alone would not prove that the offer is gone; this Return must count as a
    // first one and be refused again.
    EXPECT_FALSE(m.handle_key(SDLK_RETURN, s).quit);
  }
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
