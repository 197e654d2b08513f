#pragma once
// The user's choices, kept in settings.ini as key=value lines.
#include <string>
#include <vector>

class Settings {
  public:
    std::string rom;       // empty: search for the ROM set
    int window_scale = 3;  // 1-8
    int render_scale = 1;  // 1-4
    int aspect = 0;        // 0 "4:3 original", 1 "Integer", 2 "Stretch"
    bool linear = false;   // bilinear texture filter
    bool show_fps = false;
    bool fullscreen = false;
    int volume = 100;   // 0-100 percent
    int boost_db = 18;  // 0-24 dB
    bool audio_remaster = true;
    bool hd_textures = false;
    bool bezel = true;
    bool bezel_controls = true;
    bool bezel_hud = true;
    int scanlines = 0;              // 0 "Off", 1 "Subtle", 2 "Strong"
    std::string renderer = "auto";  // comma-separated render driver names, or "auto"

    // Every field back to its default except rom; the file's own lines stay for save().
    void reset_defaults();
    // Applies the file at path; an unreadable file leaves everything as it was. Returns
    // what the user should hear of, one line each without the line feed: a file that
    // exists but cannot be read, values that are no whole number or out of range (their
    // fields take the default), and each line not taken, with its number: no key=value
    // line, no setting of that name, a NUL byte, a key that a later line sets again.
    std::vector<std::string> load(const char* path);
    // Writes every field to path, replacing the old file only once the new one
    // is complete (tq_replace_file). The lines of the file load() read stay as they
    // were and where they were (comments, blank lines, lines that set nothing, a key's
    // earlier lines), but for the line each setting took its value from, which gets
    // the field's value; settings the file did not hold follow at its end. Without such
    // a file the program's own header comes first. 0, or -1 with errno telling why;
    // TQ_EUNREAD when path is a file load() found and could not read: what it holds was
    // never seen, so it is not written over.
    int save(const char* path = "settings.ini") const;

  private:
    std::string unread_;              // the file load() could not read, if any
    std::vector<std::string> lines_;  // the lines of the file load() read, as read
};
