// The windowed game on a real X server (Xvfb) with the software and OpenGL renderers, in
// a child process as the program runs: the window is read back through an X connection
// of the test's own while the game runs, then the game is told to end by a signal.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/support/m68k_asm.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/vq.h"
#include "host/render_worker.h"
#include "host/settings.h"
#include "host/window.h"
#include "tests/host/test_window_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An Xvfb server of our own; it picks a free display number and tells it through a pipe.
class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), ::environ) != 0) pid_ = -1;
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[16] = {};
        if (pid_ > 0 && poll(&p, 1, 20000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0)
            display_ = ":" + std::to_string(std::atoi(buf));
        close(fds[0]);
    }
    ~Xvfb()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool have_xvfb()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (fs::exists(fs::path(dir) / "Xvfb")) return true;
    return false;
}

Window find_window(Display* d, Window w, const char* title)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], title);
    if (children) XFree(children);
    return found;
}

// The window's pixels as 0xRRGGBB, read once it has shown the game, and what the reader
// last saw of the window when it could not read it.
struct Screenshot {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    std::string trouble = "no window titled \"Tessarine 0.1.0\" appeared";
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
};

// Xlib's default handler ends the process on any protocol error (a window read
// while it is still being mapped, or one destroyed under us); the test notes the
// error and tries again instead.
int last_x_error = 0;
int note_x_error(Display*, XErrorEvent* e)
{
    last_x_error = e->error_code;
    return 0;
}

// The pixels are read from the root window over the game window's rectangle: without
// a window manager nothing covers it, and unlike a read of the window itself this
// cannot be refused for a window that SDL replaced with another of the same title.
// The window is looked up afresh on every try for the same reason. `shown` tells a read
// that holds the game's picture from one taken before the picture reached the window.
Screenshot take_screenshot(const std::string& display, const std::function<bool(const Screenshot&)>& shown)
{
    Screenshot s;
    XSetErrorHandler(note_x_error);
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        s.trouble = "cannot connect to " + display;
        return s;
    }
    const Window root = DefaultRootWindow(d);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    Clock::time_point viewable_since{};
    bool viewable = false;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XSync(d, False);
        const Window w = find_window(d, root, "Tessarine 0.1.0");
        XWindowAttributes a{};
        if (!w || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) {
            if (w) s.trouble = "window not viewable (map state " + std::to_string(a.map_state) + ")";
            viewable = false;
            continue;
        }
        if (!viewable) viewable_since = Clock::now();
        viewable = true;
        // Time for a few pictures to reach the window.
        if (Clock::now() - viewable_since < std::chrono::seconds(3)) continue;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) continue;
        last_x_error = 0;
        XImage* img = XGetImage(d, root, x, y, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        XSync(d, False);
        if (!img) {
            s.trouble = "reading " + std::to_string(a.width) + "x" + std::to_string(a.height) + " at " +
                        std::to_string(x) + "," + std::to_string(y) + " failed (X error " +
                        std::to_string(last_x_error) + ")";
            continue;
        }
        Screenshot tried;
        tried.w = a.width;
        tried.h = a.height;
        for (int py = 0; py < a.height; ++py)
            for (int px = 0; px < a.width; ++px)
                tried.rgb.push_back(uint32_t(XGetPixel(img, px, py)) & 0xFFFFFF);
        XDestroyImage(img);
        // A loaded machine can map the window, and even draw the notice over a black
        // picture, well before the first game picture reaches it.
        if (!shown(tried)) {
            s.trouble = "the game's picture did not reach the window";
            continue;
        }
        tried.trouble.clear();
        s = std::move(tried);
        break;
    }
    XCloseDisplay(d);
    return s;
}

// The child's whole life: the game on the self-test set with stderr going to `err_path`.
// The self-test program draws its picture at boot and then holds it, so the window shows
// the same picture as the headless reference at any time after the first frames.
int run_game(const char* err_path)
{
    if (!std::freopen(err_path, "w", stderr)) return 100;
    auto* m = new vq_machine_t();
    char msg[256] = {};
    if (vq_init(m, TQ_SELFTEST_ZIP, msg, sizeof msg) != 0) {
        std::fprintf(stderr, "vq_init: %s\n", msg);
        return 101;
    }
    for (int i = 0; i < 30; ++i) vq_run_frame(m);
    Settings settings;
    settings.load("settings.ini");
    EepromFile eeprom;
    eeprom.path = "eeprom.nv";
    char arg0[] = "tessarine";
    char* argv[] = {arg0, nullptr};
    const int rc = tq_window_main(m, settings, eeprom, 1, argv);
    std::fflush(stderr);
    return rc;
}

class WindowXvfb : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowXvfb, ShowsTheGameInItsRectangleAndQuitsCleanly)
{
    if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    tq_window_test::Scratch scratch;
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch.dir / "audio.raw").c_str(), 1);
    // No bezel and whole multiples: the 320x232 picture fills 960x696 at (160, 12).
    scratch.write("settings.ini", std::string("bezel=0\naspect=1\nrenderer=") + GetParam() + "\n");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The game holds the test's output open: it must not outlive the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        _exit(run_game((scratch.dir / "stderr.txt").c_str()));
    }
    // The picture fills 960x696 at (160, 12), each of its pixels a 3x3 block (nearest
    // filtering); black around it, the bars beside it and the rows below it included.
    // For the first 480 frames the notice covers the bottom of the picture, within it.
    const NoticeLayout notice = tq_notice_layout(SDL_FRect{160, 12, 960, 696}, 720);
    ASSERT_FALSE(notice.lines.empty());
    const float notice_top = notice.lines.front().y;
    const auto picture_drawn = [&](const Screenshot& s) {
        if (s.w != 1280 || s.h != 720) return true;  // the size check below says what is wrong
        for (int y = 12; float(y) < notice_top; ++y)
            for (int x = 160; x < 1120; ++x)
                if (s.at(x, y) != 0) return true;
        return false;
    };
    const Screenshot shot = take_screenshot(server.display(), picture_drawn);
    kill(child, SIGTERM);  // SDL turns it into a quit event
    // A quit that arrives while the game is still starting can go unseen on a busy
    // machine: ask again every two seconds, and after a minute end the child, which
    // then fails the test below instead of hanging it.
    int status = 0;
    for (int i = 0; waitpid(child, &status, WNOHANG) == 0; ++i) {
        if (i == 600) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (i % 20 == 19) kill(child, SIGTERM);
    }
    const std::string err = scratch.read("stderr.txt");
    for (const char* v : {"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) unsetenv(v);

    ASSERT_TRUE(WIFEXITED(status)) << err;
    const int rc = WEXITSTATUS(status);
    ASSERT_EQ(rc, 0) << err;
    const std::string unavailable = std::string("renderer '") + GetParam() + "' unavailable";
    if (err.find(unavailable) != std::string::npos) GTEST_SKIP() << err;  // no such driver on this machine
    EXPECT_NE(err.find(std::string("video driver x11, renderer ") + GetParam() + ", window 1280x720"),
              std::string::npos)
        << err;
    EXPECT_EQ(fs::file_size(scratch.dir / "eeprom.nv"), 128u);
    EXPECT_NE(scratch.read("settings.ini").find("bezel=0\n"), std::string::npos);
    EXPECT_GT(fs::file_size(scratch.dir / "audio.raw"), 0u);

    ASSERT_EQ(shot.w, 1280) << shot.trouble;
    ASSERT_EQ(shot.h, 720);
    // The headless reference picture, 320x232 RGB after its three header lines.
    std::ifstream ref_file(tq_test::fixture_dir() + "/video/selftest_600.ppm", std::ios::binary);
    const std::string ref((std::istreambuf_iterator<char>(ref_file)), {});
    const std::string header = "P6\n320 232\n255\n";
    ASSERT_EQ(ref.size(), header.size() + 320u * 232u * 3u);
    const auto ref_at = [&](int x, int y) {
        const size_t i = header.size() + (size_t(y) * 320 + size_t(x)) * 3;
        return uint32_t(uint8_t(ref[i])) << 16 | uint32_t(uint8_t(ref[i + 1])) << 8 | uint8_t(ref[i + 2]);
    };
    int wrong = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const bool inside = x >= 160 && x < 1120 && y >= 12 && y < 708;
            if (inside && float(y) >= notice_top) continue;
            const uint32_t want = inside ? ref_at((x - 160) / 3, (y - 12) / 3) : 0u;
            if (shot.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << shot.at(x, y) << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowXvfb, ::testing::Values("software", "opengl"));

}  // namespace
