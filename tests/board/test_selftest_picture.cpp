// The self-test ROM set's picture, run through the board and the video renderer the way the
// headless runner does it, against the reference in tests/fixtures/video/. A picture that
// differs is written next to the test binary for a look; when the change is meant, that file
// becomes the new reference.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/vq.h"
#include "board/vq_video.h"
#include "tests/support/fixtures.h"

namespace {

constexpr int kFrames = 600;
constexpr int kSpriteLag = 2;  // the renderer sees sprite RAM as it was two frames earlier
constexpr uint32_t R_BOOT_MARK = 0x400008;
constexpr uint32_t R_EXCEPTION = 0x400010;
constexpr uint32_t BOOT_MARK = 0x54515354;
// Graphics ROM regions of the board.
constexpr int kSpriteGfxLo = 1, kSpriteGfxHi = 2, kTileGfxLo = 3, kTileGfxHi = 4;
constexpr const char* kActualPath = "selftest_picture_actual.ppm";

std::string reference_path() { return tq_test::fixture_dir() + "/video/selftest_600.ppm"; }

uint32_t bus_long(vq_machine_t* m, uint32_t a) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; i++) v = v << 8 | vq_bus_rd8(m, a + i);
    return v;
}

// The picture as a binary PPM, alpha dropped, exactly as the headless runner writes it.
std::string to_ppm(const std::vector<uint32_t>& pixels) {
    std::string out = "P6\n" + std::to_string(VQV_WIDTH) + " " + std::to_string(VQV_HEIGHT) + "\n255\n";
    for (uint32_t p : pixels) {
        out.push_back(char(p >> 24));
        out.push_back(char(p >> 16));
        out.push_back(char(p >> 8));
    }
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where two PPMs of the same size first differ, and in how many pixels, for the failure text.
std::string describe_difference(const std::string& want, const std::string& got) {
    if (want.size() != got.size()) return "sizes differ";
    const size_t header = want.size() - size_t(VQV_WIDTH) * VQV_HEIGHT * 3;
    size_t first = SIZE_MAX, count = 0;
    for (size_t i = header; i < want.size(); i += 3) {
        if (std::memcmp(&want[i], &got[i], 3) == 0) continue;
        if (first == SIZE_MAX) first = (i - header) / 3;
        ++count;
    }
    return std::to_string(count) + " pixels differ, the first at column " +
           std::to_string(first % VQV_WIDTH) + ", row " + std::to_string(first / VQV_WIDTH);
}

TEST(SelftestPicture, FrameSixHundredMatchesTheReference) {
    auto m = std::make_unique<vq_machine_t>();
    char err[256] = "";
    ASSERT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err;

    std::vector<std::vector<uint8_t>> sprite_history(kSpriteLag + 1);
    for (int frame = 0; frame < kFrames; ++frame) {
        vq_run_frame(m.get());
        const uint8_t* sprites = m->video.sprite;
        sprite_history[frame % sprite_history.size()].assign(sprites, sprites + sizeof m->video.sprite);
    }
    EXPECT_EQ(bus_long(m.get(), R_BOOT_MARK), BOOT_MARK);
    EXPECT_EQ(bus_long(m.get(), R_EXCEPTION), 0u);

    const uint8_t* lagged = sprite_history[(kFrames - 1 - kSpriteLag) % sprite_history.size()].data();
    const vqv_view_t view{m->regions[kTileGfxLo].data,   m->regions[kTileGfxHi].data,
                          m->regions[kSpriteGfxLo].data, m->regions[kSpriteGfxHi].data,
                          m->video.palette,              lagged,
                          m->video.playfield,            m->video.text,
                          m->video.chr,                  m->video.line,
                          m->video.pivot,                m->ctrl};
    std::vector<uint32_t> pixels(size_t(VQV_WIDTH) * VQV_HEIGHT);
    vqv_render(&view, pixels.data(), 1);
    vq_free(m.get());

    const std::string got = to_ppm(pixels);
    const std::string want = read_file(reference_path());
    ASSERT_FALSE(want.empty()) << "no reference picture at " << reference_path();
    if (got != want) {
        std::ofstream(kActualPath, std::ios::binary) << got;
        FAIL() << describe_difference(want, got) << "; the picture is in " << kActualPath;
    }
}

}  // namespace
