// The render view the headless runner and the render worker build.
#include <gtest/gtest.h>

#include <memory>

#include "board/vq.h"
#include "host/render_view.h"

namespace {

// A machine record with distinct fake region buffers; nothing is started.
struct FakeMachine {
    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    // Four bytes a region are enough because the tests compare addresses and do not read the
    // graphics; separate rows give each region its own address.
    uint8_t region_bytes[VQ_REGION_COUNT][4] = {};
    FakeMachine()
    {
        for (int r = 0; r < VQ_REGION_COUNT; ++r) m->regions[r].data = region_bytes[r];
    }
};

// Regions 1 and 2 are the low and high sprite graphics, 3 and 4 the low and high tile graphics.
// Distinct addresses make a swapped pair fail.
void expect_gfx(const vqv_view_t& v, const vq_machine_t* m)
{
    EXPECT_EQ(v.tile_gfx_lo, m->regions[3].data);
    EXPECT_EQ(v.tile_gfx_hi, m->regions[4].data);
    EXPECT_EQ(v.sprite_gfx_lo, m->regions[1].data);
    EXPECT_EQ(v.sprite_gfx_hi, m->regions[2].data);
}

TEST(RenderView, FromTheMachineUsesItsArraysAndTheGivenSprites)
{
    FakeMachine f;
    // One byte will do, as only the pointer is checked: the view must carry the caller's sprites
    // and not the machine's own sprite RAM.
    const uint8_t lagged[1] = {};
    const vqv_view_t v = tq_view_from_machine(f.m.get(), lagged);
    expect_gfx(v, f.m.get());
    const vq_video_t& vid = f.m->video;
    EXPECT_EQ(v.palette, vid.palette);
    EXPECT_EQ(v.sprite_ram, lagged);
    EXPECT_EQ(v.pf_ram, vid.playfield);
    EXPECT_EQ(v.text_ram, vid.text);
    EXPECT_EQ(v.char_ram, vid.chr);
    EXPECT_EQ(v.line_ram, vid.line);
    EXPECT_EQ(v.pivot_ram, vid.pivot);
    EXPECT_EQ(v.ctrl, f.m->ctrl);
}

TEST(RenderView, SnapshotCopiesEveryArrayAndTheLaggedSprites)
{
    FakeMachine f;
    vq_video_t& vid = f.m->video;
    // Each array gets its own value, several at high indexes, so a short copy or two arrays mixed
    // up would show.
    vid.palette[0x7FFF] = 1;
    vid.sprite[0] = 0xEE;  // the live sprite RAM must not be used
    vid.playfield[0xBFFF] = 3;
    vid.text[0x1FFF] = 4;
    vid.chr[0] = 5;
    vid.line[0xFFFF] = 6;
    vid.pivot[0x8000] = 7;
    f.m->ctrl[7] = 0x12345678;
    std::vector<uint8_t> lagged(0x10000, 0x42);

    auto s = std::make_unique<RenderSnapshot>();
    tq_snapshot_fill(*s, f.m.get(), lagged.data());
    EXPECT_EQ(s->palette[0x7FFF], 1);
    EXPECT_EQ(s->sprite[0], 0x42);
    EXPECT_EQ(s->sprite[0xFFFF], 0x42);
    EXPECT_EQ(s->playfield[0xBFFF], 3);
    EXPECT_EQ(s->text[0x1FFF], 4);
    EXPECT_EQ(s->chr[0], 5);
    EXPECT_EQ(s->line[0xFFFF], 6);
    EXPECT_EQ(s->pivot[0x8000], 7);
    EXPECT_EQ(s->ctrl[7], 0x12345678u);

    const vqv_view_t v = tq_view_from_snapshot(f.m.get(), *s);
    // Graphics are not part of the snapshot: the view still points at the machine's regions, while
    // the other pointers lead into *s. Both must therefore outlive the view.
    expect_gfx(v, f.m.get());
    EXPECT_EQ(v.palette, s->palette);
    EXPECT_EQ(v.sprite_ram, s->sprite);
    EXPECT_EQ(v.pf_ram, s->playfield);
    EXPECT_EQ(v.text_ram, s->text);
    EXPECT_EQ(v.char_ram, s->chr);
    EXPECT_EQ(v.line_ram, s->line);
    EXPECT_EQ(v.pivot_ram, s->pivot);
    EXPECT_EQ(v.ctrl, s->ctrl);
}

TEST(RenderView, OfferIsRefusedWhileTheWorkerIsBusy)
{
    FakeMachine f;
    std::vector<uint8_t> lagged(0x10000, 1);
    auto h = std::make_unique<RenderHandoff>();
    // An accepted offer fills the snapshot and sets both pending and busy; busy is what turns the
    // next offer away.
    ASSERT_TRUE(tq_render_offer(*h, f.m.get(), lagged.data(), 4, true));
    EXPECT_TRUE(h->pending);
    EXPECT_TRUE(h->busy);
    EXPECT_EQ(h->requested_scale, 4);
    EXPECT_TRUE(h->hd);
    EXPECT_EQ(h->snapshot.sprite[5], 1);

    // The second offer differs in sprites, scale and hd, so a refusal that still wrote some of its
    // arguments would be noticed.
    lagged.assign(0x10000, 2);
    EXPECT_FALSE(tq_render_offer(*h, f.m.get(), lagged.data(), 1, false));
    EXPECT_EQ(h->snapshot.sprite[5], 1) << "the worker's snapshot is left alone";
    EXPECT_EQ(h->requested_scale, 4);
}

TEST(RenderView, EffectiveScale)
{
    struct Case {
        int32_t scale;
        bool hd;
        int32_t want;
    };
    // With hd on, a scale of 1 is raised to 2, while 2 and 4 stay as they are; with hd off the
    // scale passes through.
    const Case cases[] = {{1, false, 1}, {3, false, 3}, {1, true, 2}, {2, true, 2}, {4, true, 4}};
    for (const Case& c : cases) EXPECT_EQ(tq_effective_scale(c.scale, c.hd), c.want) << c.scale << c.hd;
}

}  // namespace
