// The in-game menu: four tabs of settings drawn over the game with the 8x8 debug text,
// driven by key codes (the gamepad arrives here translated into the same keys). It edits
// the Settings record in place; the main loop applies what changed on its next pass.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/input_map.h"
#include "host/settings.h"

// The program's version, in the window title and the menu title.
inline constexpr const char* tq_version = "0.1.0";

struct MenuResult {
    bool close = false;               // the menu should close
    bool quit = false;                // the program should end
    bool fullscreen_changed = false;  // the window must follow settings.fullscreen
};

class MenuUI {
  public:
    static constexpr int kTabCount = 4;
    static constexpr int kTabBar = -1;  // row value while the tab bar has the focus

    int tab = 0;  // 0 video, 1 audio, 2 bezel, 3 system
    int row = 0;  // item index, or kTabBar
    // Where the save items write; the program keeps it in the working directory.
    std::string settings_path = "settings.ini";

    // Items on a tab; 1 for a number that is no tab.
    static int item_count(int tab);

    // What opening the menu does: focus on the first item, a stale save warning gone.
    void open();
    void next_tab();
    void prev_tab();
    MenuResult handle_key(uint32_t key, Settings& settings);
    // Draws the menu over a w x h output; version may be null.
    void render(SDL_Renderer* renderer, int w, int h, const Settings& settings, const char* version) const;

    // Texts as drawn, exposed so the labels can be checked without pixels.
    static std::string item_text(int tab, int row, const Settings& settings);
    std::string help_text() const;

  private:
    const char* notice_ = nullptr;  // replaces the help line after a failed save
    bool quit_unsaved_ = false;     // the next Return on "Quit" leaves without saving

    void clear_notice();
    bool save(const Settings& settings, const char* failure_notice);
};

// Carries out what an input event asks of the menu and the settings: an opened menu
// starts on its first item, keys and pad navigation reach it and its answer closes it or
// ends the program, F11 flips the fullscreen setting. True when the window must follow
// settings.fullscreen.
bool tq_menu_follow_input(MenuUI& menu, InputState& input, Settings& settings, InputEffect effect);
