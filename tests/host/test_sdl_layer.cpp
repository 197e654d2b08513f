/*
 * Checks the drawing layer over SDL, mostly by reading pixels back. The text and drawing tests use
 * a software renderer on a surface in memory, so they need neither a window nor a video driver.
 * The window tests start SDL's video with the dummy driver and cover choosing a renderer by name
 * and saving its picture as a BMP file. The font table is checked by itself first and then serves
 * as the reference for the drawn text.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sdl_layer.h"

namespace {

// Software renderer over an RGBA8888 surface.
struct Target {
  SDL_Surface* s;
  SDL_Renderer* r;
  Target(int w, int h) {
    s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    r = SDL_CreateSoftwareRenderer(s);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  ~Target() {
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
  }
  // RGBA8888 keeps alpha in the lowest byte, so the shift leaves red, green and blue: 0x0A141EFF
  // reads as 0x0A141E. Rows are found by pitch, which counts bytes, not pixels.
  uint32_t rgb(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >> 8;
  }
};

// Column 0 is the highest bit: a row of 0x7C has ink in columns 1 to 5.
bool inked(unsigned char c, int col, int row) { return tqsdl_glyph(c)[row] & (0x80 >> col); }

TEST(SdlLayerFont, EveryPrintableGlyphSitsInItsCell) {
  for (int c = 33; c < 127; ++c) {
    const uint8_t* g = tqsdl_glyph(static_cast<unsigned char>(c));
    int ink = 0;
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(g[row] & 0x83, 0) << "'" << static_cast<char>(c) << "' row " << row;  // columns 0, 6, 7
      ink += g[row] != 0;
    }
    EXPECT_EQ(g[7], 0) << static_cast<char>(c);
    EXPECT_GT(ink, 0) << static_cast<char>(c);
  }
  for (int row = 0; row < 8; ++row) EXPECT_EQ(tqsdl_glyph(' ')[row], 0);
  // The art's first and last rows and its fifth column are ink too.
  const uint8_t e[8] = {0x7C, 0x40, 0x40, 0x78, 0x40, 0x40, 0x7C, 0};
  EXPECT_EQ(std::memcmp(tqsdl_glyph('E'), e, 8), 0);
  // Characters outside the printable range are drawn as the question mark.
  EXPECT_EQ(std::memcmp(tqsdl_glyph('\t'), tqsdl_glyph('?'), 8), 0);
  EXPECT_EQ(std::memcmp(tqsdl_glyph(200), tqsdl_glyph('?'), 8), 0);
  // Glyphs that look alike on the bezel must still differ.
  for (auto [a, b] : {std::pair{'0', 'O'}, std::pair{'1', 'I'}, std::pair{'5', 'S'}, std::pair{'8', 'B'}})
    EXPECT_NE(std::memcmp(tqsdl_glyph(a), tqsdl_glyph(b), 8), 0) << a << b;
}

TEST(SdlLayerText, ScaledTextFollowsTheGlyphs) {
  struct Case { float scale, x, y; const char* text; };
  for (Case c : {Case{1, 3, 2, "A1"}, Case{2, 5, 5, "I%"}, Case{3, 2, 1, "Z'"}}) {
    Target t(80, 40);
    SDL_SetRenderDrawColor(t.r, 255, 255, 255, 255);
    tqsdl_set_render_scale(t.r, c.scale, c.scale);
    tqsdl_debug_text(t.r, c.x, c.y, c.text);
    tqsdl_set_render_scale(t.r, 1, 1);
    const int s = static_cast<int>(c.scale);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) {
        // Undoes the scale and then the position, which is itself in scaled units. At scale 2 and
        // x 5, pixel 26 gives 26 / 2 - 5 = 8, column 0 of the second character. Pixel 9 gives -1,
        // which has to be tested for below because -1 / 8 is 0 and would pass for the first
        // character.
        int gx = x / s - static_cast<int>(c.x), gy = y / s - static_cast<int>(c.y);
        int index = gx >= 0 ? gx / 8 : -1;
        bool expect = index >= 0 && index < static_cast<int>(std::strlen(c.text)) && gy >= 0 && gy < 8 &&
                      inked(static_cast<unsigned char>(c.text[index]), gx % 8, gy);
        ASSERT_EQ(t.rgb(x, y) != 0, expect) << c.text << " at " << x << "," << y;
      }
  }
}

TEST(SdlLayerDraw, FloatRectsLinesAndTextureScaleModes) {
  Target t(8, 8);
  SDL_SetRenderDrawColor(t.r, 10, 20, 30, 255);
  tqsdl_fill_rect(t.r, {1.0f, 2.0f, 3.0f, 1.0f});
  EXPECT_EQ(t.rgb(1, 2), 0x0A141Eu);
  EXPECT_EQ(t.rgb(3, 2), 0x0A141Eu);
  // A rectangle 3 wide at x 1 covers columns 1 to 3, so column 4 keeps the background; the line
  // below includes both its end points.
  EXPECT_EQ(t.rgb(4, 2), 0u);
  tqsdl_line(t.r, 0, 7, 7, 7);
  EXPECT_EQ(t.rgb(0, 7), 0x0A141Eu);
  EXPECT_EQ(t.rgb(7, 7), 0x0A141Eu);

  Target big(4, 2);
  SDL_Texture* tex = tqsdl_create_texture(big.r, SDL_TEXTUREACCESS_STATIC, 2, 1);
  ASSERT_NE(tex, nullptr);
  const uint32_t px[2] = {0xFF0000FFu, 0x0000FFFFu};  // red, blue (RGBA8888)
  SDL_UpdateTexture(tex, nullptr, px, 8);
  ASSERT_TRUE(tqsdl_set_texture_scale_mode(tex, TqScaleMode::nearest));
  // The 2x1 texture is stretched over the 4x2 target, so a texel covers 2x2 pixels, and nearest
  // must leave their colours unblended.
  tqsdl_render_texture(big.r, tex, nullptr);
  EXPECT_EQ(big.rgb(0, 0), 0xFF0000u);
  EXPECT_EQ(big.rgb(1, 1), 0xFF0000u);
  EXPECT_EQ(big.rgb(2, 0), 0x0000FFu);
  EXPECT_TRUE(tqsdl_set_texture_scale_mode(tex, TqScaleMode::linear));
  SDL_DestroyTexture(tex);
}

class SdlLayerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the video starts, because SDL picks its driver then; the dummy one needs no
    // display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(tqsdl_init_video()) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, 64, 48, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
};

TEST_F(SdlLayerWindow, RendererByDriverName) {
  EXPECT_STREQ(tqsdl_current_video_driver(), "dummy");
  bool has_software = false;
  for (int i = 0; i < tqsdl_num_render_drivers(); ++i)
    has_software |= std::strcmp(tqsdl_render_driver_name(i), "software") == 0;
  EXPECT_TRUE(has_software);
  EXPECT_EQ(tqsdl_render_driver_name(-1), nullptr);
  EXPECT_EQ(tqsdl_render_driver_name(tqsdl_num_render_drivers()), nullptr);

  // An unknown name must fail with an error that repeats it, not fall back to another driver.
  EXPECT_EQ(tqsdl_create_renderer(window, "bogus"), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("bogus"), std::string::npos);
  SDL_Renderer* r = tqsdl_create_renderer(window, "software");
  ASSERT_NE(r, nullptr) << SDL_GetError();
  EXPECT_STREQ(tqsdl_renderer_name(r), "software");
  int w = 0, h = 0;
  tqsdl_output_size(r, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  SDL_DestroyRenderer(r);
}

TEST_F(SdlLayerWindow, SavesTheTargetAsBmp) {
  SDL_Renderer* r = tqsdl_create_renderer(window, "software");
  ASSERT_NE(r, nullptr);
  SDL_SetRenderDrawColor(r, 1, 2, 3, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 200, 100, 50, 255);
  tqsdl_fill_rect(r, {10, 20, 5, 5});
  SDL_RenderPresent(r);
  std::string path = ::testing::TempDir() + "sdl_layer_test.bmp";
  ASSERT_EQ(tqsdl_save_target_bmp(r, path.c_str()), 0) << SDL_GetError();
  EXPECT_EQ(tqsdl_save_target_bmp(r, "/nonexistent-dir/x.bmp"), -1);
  SDL_DestroyRenderer(r);

  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // RGB24 stores red, green and blue in that byte order whatever layout the loaded file has, and
  // the pixel reader below relies on it.
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(img->w, 64);
  ASSERT_EQ(img->h, 48);
  auto at = [&](int x, int y) {
    const uint8_t* p = static_cast<uint8_t*>(img->pixels) + y * img->pitch + x * 3;
    return p[0] << 16 | p[1] << 8 | p[2];
  };
  EXPECT_EQ(at(0, 0), 0x010203);
  EXPECT_EQ(at(12, 22), 0xC86432);
  // The rectangle covers columns 10 to 14, so 15 is the first one past its right edge.
  EXPECT_EQ(at(15, 22), 0x010203);
  SDL_FreeSurface(img);
  std::remove(path.c_str());
}

}  // namespace
