#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/vq.h"
#include "host/settings.h"
#include "host/window.h"
#include "tests/host/test_window_support.h"
#include "tests/support/device_node.h"
#include "tests/support/file_modes.h"

namespace {

namespace fs = std::filesystem;
using tq_window_test::Scratch;

TEST(WindowRenderer, ListItemsInOrderThenSdlsChoice)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, 0);
    ASSERT_NE(window, nullptr);

    struct Case { const char* list; const char* expect_name; std::vector<std::string> reported; };
    const Case cases[] = {
        {"bogus,software", "software", {"bogus"}},
        {"auto", nullptr, {}},                 // SDL's choice, nothing reported
        {",,software,", "software", {}},       // empty items are skipped silently
        {"auto,software", "software", {"auto"}},
        {"bogus,also-bogus", nullptr, {"bogus", "also-bogus"}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        SDL_Renderer* r = tq_choose_renderer(window, c.list);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(r, nullptr) << c.list;
        if (c.expect_name) {
            SDL_RendererInfo info;
            SDL_GetRendererInfo(r, &info);
            EXPECT_STREQ(info.name, c.expect_name) << c.list;
        }
        std::string expect;
        for (const std::string& item : c.reported) expect += "renderer '" + item + "' unavailable: ";
        std::string seen;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) seen += line.substr(0, line.find(": ") + 2);
        EXPECT_EQ(seen, expect) << c.list << "\n" << err;
        SDL_DestroyRenderer(r);
    }
    // An item is shown on one line, and cut when long: a renderer= line of a megabyte
    // is not printed whole.
    testing::internal::CaptureStderr();
    SDL_Renderer* r = tq_choose_renderer(window, std::string(1 << 20, 'r') + "\n,software");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(r, nullptr);
    SDL_DestroyRenderer(r);
    EXPECT_EQ(err.rfind("renderer '" + std::string(60, 'r') + "...' unavailable: ", 0), 0u) << err.substr(0, 200);
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
    SDL_DestroyWindow(window);
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
}

std::string read_text(const fs::path& path)
{
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// The whole windowed game in this process, on a scratch working directory.
class WindowGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (scratch.dir / "audio.raw").c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* v : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "TQ_MENU_SHOT",
                              "TQ_PRESENT_BENCH", "TQ_RENDERER",
                              "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"})
            unsetenv(v);
    }

    // Runs tq_window_main with these arguments after argv[0], eeprom.nv loaded as the
    // program loads it; stderr from that load on goes to `err`.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tessarine");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        auto* m = new vq_machine_t();
        char msg[256] = {};
        EXPECT_EQ(vq_init(m, zip.c_str(), msg, sizeof msg), 0) << msg;
        Settings settings;
        settings.load("settings.ini");
        testing::internal::CaptureStderr();
        EepromFile eeprom = tq_eeprom_start(m, "eeprom.nv");
        // A run that does not end by itself is closed after eight minutes and fails the
        // test, before the test runner's own ten-minute limit kills it unexplained. The
        // present bench alone paces 2,400 presents at 60 Hz plus its delays: close to a
        // minute on an idle machine, but it has taken four beside other builds.
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false, timed_out = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::seconds(480), [&] { return done; })) return;
            timed_out = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        const int rc = tq_window_main(m, settings, eeprom, int(argv.size()), argv.data());
        err = testing::internal::GetCapturedStderr();
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        watchdog.join();
        EXPECT_FALSE(timed_out) << "the game did not end by itself";
        frames = m->frame_count;  // the emulation thread has ended: no race
        delete m;
        return rc;
    }

    Scratch scratch;
    std::string err;
    uint64_t frames = 0;  // frames the machine ran in the last run
    std::string zip = TQ_SELFTEST_ZIP;  // the ROM set run() loads
};

TEST_F(WindowGame, MenuShotRunSavesTheShotEepromAndSettings)
{
    scratch.write("settings.ini", "volume=40\nrenderer=bogus,software\n");
    const std::string shot = (scratch.dir / "menu.bmp").string();
    setenv("TQ_MENU_SHOT", shot.c_str(), 1);
    ASSERT_EQ(run({}), 0) << err;

    EXPECT_NE(err.find("renderer 'bogus' unavailable: "), std::string::npos) << err;
    EXPECT_NE(err.find("video driver dummy, renderer software, window 1280x720, output 1280x720\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("audio: driver disk, rate control on, target 80 ms, cap 300 ms\n"), std::string::npos)
        << err;
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
    const std::string ini = scratch.read("settings.ini");
    for (const char* line : {"volume=40\n", "fullscreen=0\n", "renderer=bogus,software\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    EXPECT_GT(fs::file_size(scratch.dir / "audio.raw"), 0u) << "the audio device ran";
    EXPECT_GT(frames, 0u) << "the game ran until the menu opened";

    // The shot shows the menu: its panel colour in the middle of the left half.
    SDL_Surface* bmp = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(bmp, nullptr) << SDL_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(bmp);
    ASSERT_EQ(img->w, 1280);
    ASSERT_EQ(img->h, 720);
    const uint8_t* p = static_cast<uint8_t*>(img->pixels) + 600 * img->pitch + 120 * 3;
    EXPECT_NEAR(p[0], 10, 2);
    EXPECT_NEAR(p[1], 16, 2);
    EXPECT_NEAR(p[2], 28, 2);
    SDL_FreeSurface(img);
}

// The end of the game saves settings.ini around what the user wrote in it: their
// comments and the lines the program does not take stay, the settings get their values.
TEST_F(WindowGame, TheSavedSettingsKeepTheUsersOwnLines)
{
    scratch.write("settings.ini", "# my own note\nvolume=40\nmy_key=1\n\n# window\nwindow_scale=1\n");
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({}), 0) << err;
    EXPECT_EQ(scratch.read("settings.ini"),
              "# my own note\nvolume=40\nmy_key=1\n\n# window\nwindow_scale=1\n"
              "rom=\nrender_scale=1\naspect=0\nlinear=0\nshow_fps=0\nfullscreen=0\nboost_db=18\n"
              "audio_remaster=1\nhd_textures=0\nbezel=1\nbezel_controls=1\nbezel_hud=1\nscanlines=0\n"
              "renderer=auto\n");
}

TEST_F(WindowGame, HandheldOpensFullscreenAndKeepsItInTheSettings)
{
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({"--handheld"}), 0) << err;
    // The handheld list: no GLES or Vulkan renderer on the dummy driver, so software.
    EXPECT_NE(err.find("renderer 'opengles2' unavailable: "), std::string::npos) << err;
    EXPECT_NE(err.find("renderer 'vulkan' unavailable: "), std::string::npos) << err;
    EXPECT_NE(err.find("renderer software, window "), std::string::npos) << err;
    EXPECT_NE(scratch.read("settings.ini").find("fullscreen=1\n"), std::string::npos);
}

TEST_F(WindowGame, RendererOptionBeatsTheEnvironment)
{
    scratch.write("settings.ini", "window_scale=1\n");
    setenv("TQ_RENDERER", "also-bogus", 1);
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({"--renderer", "bogus,software"}), 0) << err;
    unsetenv("TQ_RENDERER");
    EXPECT_NE(err.find("renderer 'bogus' unavailable"), std::string::npos) << err;
    EXPECT_EQ(err.find("also-bogus"), std::string::npos) << err;
    EXPECT_NE(err.find("renderer software, window 426x240, output 426x240\n"), std::string::npos) << err;
}

TEST_F(WindowGame, NoVideoMeansExitOneAndNothingSaved)
{
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(err.rfind("SDL_Init failed: ", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(scratch.dir / "eeprom.nv"));
    EXPECT_FALSE(fs::exists(scratch.dir / "settings.ini"));
}

TEST_F(WindowGame, NoAudioDeviceStillPlays)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({}), 0) << err;
    EXPECT_NE(err.find("audio unavailable: "), std::string::npos) << err;
    EXPECT_EQ(err.find("audio: driver"), std::string::npos) << "no audio runs\n" << err;
    EXPECT_TRUE(fs::exists(scratch.dir / "shot.bmp"));
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
}

// The end of the game writes eeprom.nv and settings.ini; when it cannot, the user hears
// which file and why, and the exit code says the run lost data.
TEST_F(WindowGame, SavesThatFailAtTheEndAreSaidAndFailTheRun)
{
    // A full disk behind eeprom.nv, and a folder where settings.ini belongs.
    fs::create_directories(scratch.dir / "dev");
    const fs::path full = tq_test::full_device(scratch.dir / "dev");
    fs::create_symlink(full, scratch.dir / "eeprom.nv");
    fs::create_directories(scratch.dir / "settings.ini");
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    EXPECT_EQ(run({}), 1);
    EXPECT_NE(err.find("cannot save eeprom.nv: No space left on device\n"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot save settings.ini: Is a directory\n"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(scratch.dir / "shot.bmp")) << "the run itself went to its end";
    EXPECT_TRUE(fs::is_symlink(scratch.dir / "eeprom.nv"));
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_directory(scratch.dir / "settings.ini"));
}

// An eeprom.nv of the wrong size is said at start, and the end of the game keeps the
// user's bytes under the name it gave before the new image takes the file's place.
TEST_F(WindowGame, AWrongSizeEepromNvIsKeptAsideBeforeTheSave)
{
    scratch.write("eeprom.nv", std::string(300, 'w'));
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({}), 0) << err;
    EXPECT_EQ(err.rfind("eeprom.nv holds 300 bytes, not 128: the EEPROM takes its first 128; a save first keeps "
                        "this file as eeprom.nv.old\n",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("eeprom.nv: the old file of 300 bytes is kept as eeprom.nv.old\n"), std::string::npos) << err;
    EXPECT_EQ(scratch.read("eeprom.nv.old"), std::string(300, 'w'));
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
}

// Saves that would override the user are not made: a file made read-only, or one that
// could not be read at start (its settings were never seen), is kept as it was, and the
// run says so and ends with 1 as for any save that failed. A file made read-only is kept
// by a run as root too.
TEST_F(WindowGame, FilesTheUserMayNotWriteOrThatWereNotReadAreKept)
{
    const struct {
        mode_t mode;
        std::vector<std::string> said;
        bool root_too;  // root reads every file, so only a mode without write is kept from it
    } cases[] = {
        {0444,
         {"cannot save eeprom.nv: it is read-only, so it is kept as it was\n",
          "cannot save settings.ini: it is read-only, so it is kept as it was\n"},
         true},
        {0200,
         {"cannot read eeprom.nv: Permission denied; the EEPROM starts erased, and the file is kept as it was\n",
          "cannot save eeprom.nv: it could not be read at start, so it is kept as it was\n",
          "cannot save settings.ini: it could not be read at start, so it is kept as it was\n"},
         false},
    };
    // Where the user the cases may run as can read it.
    zip = tq_test::readable_copy(TQ_SELFTEST_ZIP, scratch.dir).string();
    const bool ran = tq_test::run_as_root_and_user(scratch.dir, [&](const fs::path& own) {
        ASSERT_EQ(::chdir(own.c_str()), 0);
        setenv("TQ_MENU_SHOT", (own / "shot.bmp").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (own / "audio.raw").c_str(), 1);
        for (const auto& c : cases) {
            if (!c.root_too && !tq_test::file_modes_bind(own)) continue;
            SCOPED_TRACE("user " + std::to_string(::geteuid()) + ", mode " + std::to_string(c.mode));
            std::ofstream(own / "eeprom.nv") << std::string(128, 'k');
            std::ofstream(own / "settings.ini") << "volume=40\nwindow_scale=1\n";
            for (const char* name : {"eeprom.nv", "settings.ini"})
                ASSERT_EQ(::chmod((own / name).c_str(), c.mode), 0);
            EXPECT_EQ(run({}), 1);
            for (const std::string& line : c.said) EXPECT_NE(err.find(line), std::string::npos) << line << err;
            for (const char* name : {"eeprom.nv", "settings.ini"}) {
                EXPECT_EQ(fs::status(own / name).permissions(), fs::perms(c.mode)) << name;
                ASSERT_EQ(::chmod((own / name).c_str(), 0600), 0);
            }
            EXPECT_EQ(read_text(own / "eeprom.nv"), std::string(128, 'k'));
            EXPECT_EQ(read_text(own / "settings.ini"), "volume=40\nwindow_scale=1\n");
            EXPECT_TRUE(fs::exists(own / "shot.bmp")) << "the run itself went to its end";
        }
        ASSERT_EQ(::chdir(scratch.dir.c_str()), 0);
    });
    EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

// An eeprom.nv of the wrong size that the user made read-only is kept as it was, and no
// copy of it is made for a save that is not to be, for root as for any user.
TEST_F(WindowGame, AReadOnlyEepromNvOfTheWrongSizeIsNotCopied)
{
    zip = tq_test::readable_copy(TQ_SELFTEST_ZIP, scratch.dir).string();
    const bool ran = tq_test::run_as_root_and_user(scratch.dir, [&](const fs::path& own) {
        SCOPED_TRACE("user " + std::to_string(::geteuid()));
        ASSERT_EQ(::chdir(own.c_str()), 0);
        setenv("TQ_MENU_SHOT", (own / "shot.bmp").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (own / "audio.raw").c_str(), 1);
        std::ofstream(own / "eeprom.nv") << std::string(200, 'w');
        ASSERT_EQ(::chmod((own / "eeprom.nv").c_str(), 0444), 0);
        EXPECT_EQ(run({}), 1);
        EXPECT_NE(err.find("cannot save eeprom.nv: it is read-only, so it is kept as it was\n"), std::string::npos)
            << err;
        EXPECT_EQ(err.find("is kept as eeprom.nv.old"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(own / "eeprom.nv.old"));
        EXPECT_EQ(read_text(own / "eeprom.nv"), std::string(200, 'w'));
        EXPECT_TRUE(fs::exists(own / "settings.ini")) << "the other save is made";
        ASSERT_EQ(::chdir(scratch.dir.c_str()), 0);
    });
    EXPECT_TRUE(ran) << "the run as an ordinary user could not be made";
}

// The end of a game run as root replaces a user's eeprom.nv and settings.ini, and each
// stays the user's: their next run must not find it taken from them.
TEST_F(WindowGame, ARunAsRootLeavesTheUsersFilesTheirs)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make files that belong to another user";
    constexpr uid_t kUser = 65534;
    scratch.write("eeprom.nv", std::string(128, 'k'));
    scratch.write("settings.ini", "volume=40\n");
    for (const char* name : {"eeprom.nv", "settings.ini"}) {
        ASSERT_EQ(::chown((scratch.dir / name).c_str(), kUser, kUser), 0);
        ASSERT_EQ(::chmod((scratch.dir / name).c_str(), 0600), 0);
    }
    setenv("TQ_MENU_SHOT", (scratch.dir / "shot.bmp").c_str(), 1);
    ASSERT_EQ(run({}), 0) << err;
    for (const char* name : {"eeprom.nv", "settings.ini"}) {
        struct stat st {};
        ASSERT_EQ(::stat((scratch.dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kUser) << name;
        EXPECT_EQ(st.st_gid, kUser) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    // Saved: the settings the user's file lacked follow their own line.
    const std::string ini = scratch.read("settings.ini");
    EXPECT_EQ(ini.rfind("volume=40\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("\nrenderer=auto\n"), std::string::npos) << ini;
}

// A menu shot that was asked for and not saved fails the run, as a save that failed does.
TEST_F(WindowGame, AMenuShotThatCannotBeSavedFailsTheRun)
{
    setenv("TQ_MENU_SHOT", (scratch.dir / "no/such/folder/shot.bmp").c_str(), 1);
    EXPECT_EQ(run({}), 1);
    EXPECT_NE(err.find("menu shot " + (scratch.dir / "no/such/folder/shot.bmp").string() +
                       " failed: No such file or directory\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u) << "the game's end saves as ever";
}

// Pushes key presses for the game to find in SDL's queue.
void press_keys(std::vector<SDL_Keycode> keys)
{
    for (SDL_Keycode key : keys) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        SDL_Delay(30);
    }
}

TEST_F(WindowGame, KeyboardDrivesFullscreenAndTheMenuUpToQuit)
{
    // SDL's queue exists before the game starts, so events can be pushed from the start;
    // the game's own start-up and SDL_Quit take it over from there.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // F11, then the menu: three tabs on to SYSTEM, down to "Quit Tessarine", Return.
    std::thread keys(press_keys, std::vector<SDL_Keycode>{SDLK_F11, SDLK_ESCAPE, SDLK_e, SDLK_e, SDLK_e, SDLK_DOWN,
                                                          SDLK_DOWN, SDLK_RETURN});
    const int rc = run({});
    keys.join();
    ASSERT_EQ(rc, 0) << err;
    EXPECT_NE(scratch.read("settings.ini").find("fullscreen=1\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
}

// The emulation stands still while the menu is open and while P pauses it; opening
// the menu puts it on its first row, and its fullscreen item takes the window along.
TEST_F(WindowGame, MenuAndPauseHoldTheGameAndTheMenuDrivesTheWindow)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    };
    constexpr int kHoldMs = 1000;  // about 59 frames each, were the game not held
    std::thread keys([&] {
        // Open the menu, down to "Fullscreen", Return.
        press_keys({SDLK_ESCAPE, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
        SDL_Delay(kHoldMs);
        // Closed and opened again in one pass of the loop, so the game is held throughout.
        SDL_Event again[] = {key(SDLK_ESCAPE), key(SDLK_ESCAPE)};
        SDL_PeepEvents(again, 2, SDL_ADDEVENT, 0, 0);
        // Return on the first row turns HD on. P pauses, then the menu closes.
        press_keys({SDLK_RETURN, SDLK_p, SDLK_ESCAPE});
        SDL_Delay(kHoldMs);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const int rc = run({});
    keys.join();
    ASSERT_EQ(rc, 0) << err;
    const std::string ini = scratch.read("settings.ini");
    EXPECT_NE(ini.find("fullscreen=1\n"), std::string::npos) << "the window followed the item\n" << ini;
    EXPECT_NE(ini.find("hd_textures=1\n"), std::string::npos) << "Return acted on the first row\n" << ini;
    // A few frames may run before the first pass of the loop sees the menu.
    EXPECT_LT(frames, 10u) << "the game ran while held";
}

TEST_F(WindowGame, GamepadArrivesDrivesTheMenuAndLeaves)
{
    // The dummy driver's window never has the focus, without which SDL holds pad events back.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    // SDL's pads and queue exist before the game starts; the game takes them over.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    std::thread pad([] {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) return;
        // The game opens it when the arrival reaches its main loop.
        SDL_GameController* opened = nullptr;
        while (!(opened = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)))) SDL_Delay(10);
        SDL_Joystick* joy = SDL_GameControllerGetJoystick(opened);
        // Each state is held until the game's event pump has seen it: a press and release
        // between two pumps would never reach it.
        auto hold = [joy](SDL_GameControllerButton b, Uint8 state) {
            SDL_JoystickSetVirtualButton(joy, b, state);
            for (int i = 0; i < 500 && SDL_JoystickGetButton(joy, b) != state; ++i) SDL_Delay(10);
            SDL_Delay(30);
        };
        // GUIDE opens the menu; the left shoulder goes back from VIDEO to SYSTEM; down to
        // "Quit Tessarine".
        for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                           SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
            hold(b, 1);
            hold(b, 0);
        }
        // The pad goes away: the game closes it. Return on the keyboard then quits.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joy);
        SDL_JoystickDetachVirtual(index);
        for (int i = 0; i < 500 && SDL_GameControllerFromInstanceID(id); ++i) SDL_Delay(10);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&e);
    });
    const int rc = run({});
    pad.join();
    ASSERT_EQ(rc, 0) << err;
    EXPECT_NE(err.find("gamepad 1: "), std::string::npos) << err;
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
}

TEST_F(WindowGame, PresentBenchPrintsTenRunsAndSavesNothing)
{
    scratch.write("settings.ini", "window_scale=1\n");  // small presents keep the run short
    setenv("TQ_PRESENT_BENCH", "1", 1);
    ASSERT_EQ(run({}), 0) << err;
    std::vector<std::string> runs;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("present bench: ", 0) == 0) runs.push_back(line);
    ASSERT_EQ(runs.size(), 10u) << err;
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(runs[k].rfind("present bench: vsync 1 delay-after-present " + std::to_string(2 * k) + " ms -> ", 0),
                  0u)
            << runs[k];
    EXPECT_EQ(runs[8].rfind("present bench: vsync 0 delay-after-present 0 ms -> ", 0), 0u) << runs[8];
    EXPECT_EQ(runs[9].rfind("present bench: vsync 0 delay-after-present 8 ms -> ", 0), 0u) << runs[9];
    for (const std::string& r : runs) EXPECT_NE(r.find("/240"), std::string::npos) << r;
    EXPECT_FALSE(fs::exists(scratch.dir / "eeprom.nv"));
    EXPECT_EQ(scratch.read("settings.ini"), "window_scale=1\n");
}

}  // namespace
