#pragma once
// The game's sound commands, one name each, for the numbers the translated
// routines play (Sound_PlayCmd, Sound_PlayHooked) or stop
// (Sound_PlayCmdForced). A command is named for what the game plays it for;
// where it serves several events, for the one most of its players share.
// What a command sounds like is the sound program's.
//
// While ram_snd_alt is set, commands 1..64 played through Sound_PreCmdHook
// become command + SOUND_ALT_SHIFT, the alternative set.
#include <cstdint>

inline constexpr int16_t SOUND_ALT_FIRST = 1, SOUND_ALT_LAST = 64;
inline constexpr int16_t SOUND_ALT_SHIFT = 83;

enum : int16_t {
    SOUND_SILENCE = 0,         // played first at start-up and by the sound test
    SOUND_BANG = 6,            // the title flyer's bang
    SOUND_TETHER_END = 13,     // a carried core's tether ends
    SOUND_DEFLECT = 15,        // a shot bounces off armour that takes no damage
    SOUND_SHIP_JOIN = 16,      // a player joins: the entry effect's zoom-in
    SOUND_LAUNCH = 17,         // a shot, mine or craft is launched
    SOUND_SMOKE = 18,          // wreck smoke, a push, a small explosion
    SOUND_BOSS_ALERT = 19,     // a boss changes phase: in view, hittable, a new pattern, its defeat
    SOUND_ZONE_CLEAR = 20,     // the zone is cleared (stages 1-6)
    SOUND_BURST = 21,          // a burst: the bomb's, a death, a rising part
    SOUND_EXPLOSION = 22,      // a large enemy or a boss part is destroyed
    SOUND_FANFARE = 23,        // the zone-clear fanfare; a route marker
    SOUND_BLAST = 24,          // the bomb starts; the third burst of a zone clear
    SOUND_BOMB_BURST = 25,     // the bomb's vortex closes and its burst starts; the last stage is cleared
    SOUND_WRECK = 26,          // a wreck breaks up
    SOUND_HOLD = 27,           // a hold in an attack: a gun's recoil, a mouth opening
    SOUND_HIT = 28,            // a hit that only flashes the target
    SOUND_CAUGHT = 29,         // a ship catches a knocked-off core; a title sprite's blink
    SOUND_BOSS_MUSIC = 31,     // a hand-coded boss's music, stopped at its defeat
    SOUND_THROW = 32,          // a boss's throw
    SOUND_FIRING = 34,         // a beam fires, until it ends
    SOUND_CHARGE = 35,         // a beam charges, from its set-up to the end of the charge
    SOUND_IMPACT = 36,         // a crater, a splash, a crossing
    SOUND_LANDING = 37,        // a landing on terrain, a hop, a topple
    SOUND_FIRE = 39,           // a volley or a stream starts
    SOUND_CHARGE_HUM = 41,     // the charge hum of a shot or a beam
    SOUND_BEAM = 42,           // the beam; shots, missiles and releases
    SOUND_AIM = 43,            // a gun or an arm takes aim or stops
    SOUND_EXTEND = 44,         // an arm or a part extends or lunges; a title sprite's blink
    SOUND_RUSH = 45,           // a rush across the screen
    SOUND_TETHER = 46,         // a carried core's tether, until it ends
    SOUND_BEAM_LOOP = 47,      // a beam or a flyer that sounds until it is stopped
    SOUND_RUMBLE = 48,         // a boss rises with a rumble, until it is stopped
    SOUND_GROW = 49,           // a sound that grows until it is stopped (title, last stage clear)
    SOUND_FLASH = 50,          // a flash with debris
    SOUND_SMALL_BURST = 51,    // a small burst: debris, a hit mark, a puff
    SOUND_BREAK_UP = 52,       // a part breaks up
    SOUND_DESTROYED = 53,      // an enemy part or a drone is destroyed
    SOUND_TITLE = 54,          // the title
    SOUND_COIN = 55,           // a coin is accepted
    SOUND_RAY = 57,            // a ray of the radial burst
    SOUND_RELEASE = 58,        // a boss releases a part or a wing
    SOUND_VOLLEY = 59,         // a gun volley, a landing fan
    SOUND_DROP = 60,           // a drop, a dive, a leap
    SOUND_ENGINE = 61,         // a hanging press's engine, a beat at a time while it moves
    SOUND_BREAK = 64,          // a boss part breaks
    SOUND_TITLE_OPEN = 66,     // the title's opening colour ramps
    SOUND_TITLE_INTRO = 67,    // the title background, stopped when the title ends
    SOUND_BOSS_CUE = 75,       // the boss music of a zone that has one
    SOUND_TITLE_CLOSE = 78,    // the title's closing colour ramp
    SOUND_TEST_TONE = 76,      // the sound test's volume tone
    SOUND_BOOT = 148,          // start-up, after SOUND_SILENCE
    SOUND_BOOT_VOLUME = 149,   // start-up, before the volume is set
};
