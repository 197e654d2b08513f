// Insert, delete and sort of the developer tools' RAM timeline through their
// rows: where the events move, what the new event holds, the full table, the
// cursor on the end marker, the sort's order and registers, and the table
// without an end up to the sentinel; and the inspector object's start.
#include "game/core/obj_common.h"
#include "game/flow/stage_timeline.h"
#include "game/service/fn_143AAE.h"
#include "game/service/fn_144720.h"
#include "tests/support/game_records.h"
#include "service_fixture.h"

namespace {

using namespace service_test;

constexpr uint32_t INSERT = 0x144720, DELETE = 0x14477C, SORT = 0x1447AC;

// An event takes 8 bytes, four words in the order time, x, y and item with kind, so event(2) lies
// 16 bytes into the table. In the words used here an end has bit 15 of the fourth word set
// (0x80AA, 0xFFFF, 0x8000) and an ordinary event has it clear.
constexpr uint32_t event(uint32_t i) { return TL_RAM_EVENTS + 8 * i; }

class TimelineEdits : public ServiceTest {
protected:
    // Events 0 .. count-1 with fields that name them, then the end marker.
    void table(uint32_t count, uint32_t first = 0) {
        // Each field carries the event's index, so a misplaced or half-copied event shows up in a
        // compare. The i % 0x80 holds the last word to 0x0100..0x017F, well away from bit 15. With
        // first above 0 the lower events stay as they were.
        for (uint32_t i = first; i < count; i++) put_event(i, uint16_t(0x100 + i), uint16_t(0x200 + i), uint16_t(0x300 + i), uint16_t(0x0100 + i % 0x80));
        put_event(count, 0x7777, 0x1111, 0x2222, 0x80AA);
    }
    void put_event(uint32_t i, uint16_t when, uint16_t x, uint16_t y, uint16_t item_kind) {
        hm.put16(event(i), when);
        hm.put16(event(i) + 2, x);
        hm.put16(event(i) + 4, y);
        hm.put16(event(i) + 6, item_kind);
    }
    std::vector<uint16_t> words(uint32_t i) const {
        return {hm.ram16(event(i)), hm.ram16(event(i) + 2), hm.ram16(event(i) + 4), hm.ram16(event(i) + 6)};
    }
    // Sets the cursor in RAM, since the routine takes no stack arguments. in_out hands back the
    // registers as they were on entry, from which a test builds the ones it expects on return.
    RowResult at_cursor(uint32_t row, uint32_t cursor, native_regs_t* in_out = nullptr) {
        hm.put32(DEV_TIMELINE_CURSOR, cursor);
        native_regs_t in = entry_regs();
        if (in_out) *in_out = in;
        return call_row(row, StackCall(), in);
    }
    // Must use the same formula as table(), because the tests compare moved events with it by
    // their old index.
    static std::vector<uint16_t> named(uint32_t i) {
        return {uint16_t(0x100 + i), uint16_t(0x200 + i), uint16_t(0x300 + i), uint16_t(0x0100 + i % 0x80)};
    }
    static std::vector<uint16_t> end_marker() { return {0x7777, 0x1111, 0x2222, 0x80AA}; }
};

TEST_F(TimelineEdits, InsertOpensAnEventAtTheCursorKeepingItsTime) {
    table(5);
    native_regs_t in;
    const RowResult r = at_cursor(INSERT, event(2), &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(words(0), named(0));
    EXPECT_EQ(words(1), named(1));
    // The new event takes over time 0x102 from the event that stood at the cursor, so the times
    // stay in order without a sort. The position is set to 160, 128 and the last word to 0.
    EXPECT_EQ(words(2), (std::vector<uint16_t>{0x102, 160, 128, 0}));
    for (uint32_t i = 2; i < 5; i++) EXPECT_EQ(words(i + 1), named(i)) << i;
    EXPECT_EQ(words(6), end_marker());
    native_regs_t want = returned_regs(StackCall(), in);
    want.a[0] = event(2);
    EXPECT_TRUE(same_regs(r.regs, want));
    // Both ends of a range count. Events 2 to 4 and the marker move up one slot, so slots 2 to 6
    // are written, 40 bytes, and nothing before the cursor is.
    EXPECT_TRUE(writes_only(r, {{event(2), event(7) - 1}}));
}

TEST_F(TimelineEdits, InsertOnTheEndMarkerAddsAnEventBeforeIt) {
    table(3);
    ASSERT_TRUE(at_cursor(INSERT, event(3)).done());
    // The time comes from the marker here, 0x7777, as the marker is what stands at the cursor.
    EXPECT_EQ(words(3), (std::vector<uint16_t>{0x7777, 160, 128, 0}));
    EXPECT_EQ(words(4), end_marker());
}

TEST_F(TimelineEdits, InsertFillsTheTableUpToEvent254AndNoFurther) {
    struct Case {
        const char* what;
        uint32_t end_at;
        bool inserted;
    } cases[] = {{"marker at 253 moves to 254", 253, true}, {"marker at 254: the table is full", 254, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Writes just the last two events and the marker: for 253 these are events 251 and 252
        // with the marker at 253. The cursor then goes on the last event before the marker.
        table(k.end_at, k.end_at - 2);
        put_event(255, 0x4000, 0, 0, 0xFFFF);
        native_regs_t in;
        const RowResult r = at_cursor(INSERT, event(k.end_at - 1), &in);
        ASSERT_TRUE(r.done());
        // After an insert a0 is back at the cursor. When the table is full it is left one event
        // past the marker that was found: marker at 254, a0 at event 255.
        EXPECT_EQ(r.regs.a[0], k.inserted ? event(k.end_at - 1) : event(k.end_at + 1));
        // Slot 254 in both cases: 253 + 1 after the insert, 254 + 0 when refused. One more step up
        // would overwrite the sentinel at 255.
        EXPECT_EQ(words(k.end_at + (k.inserted ? 1 : 0)), end_marker());
        EXPECT_TRUE(k.inserted || r.ram.empty()) << "a full table is left as it was";
        EXPECT_EQ(words(255), (std::vector<uint16_t>{0x4000, 0, 0, 0xFFFF})) << "the sentinel stays";
    }
}

TEST_F(TimelineEdits, DeleteMovesTheFollowingEventsDownOntoTheCursor) {
    struct Case {
        const char* what;
        uint32_t cursor;
        uint32_t end_after;
    } cases[] = {
        {"in the middle", 1, 3},
        {"the first event", 0, 3},
        {"the last event: the end marker moves onto it", 3, 3},
        {"the end marker itself: nothing changes", 4, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        table(4);
        native_regs_t in;
        const RowResult r = at_cursor(DELETE, event(k.cursor), &in);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < k.cursor && i < 4; i++) EXPECT_EQ(words(i), named(i)) << i;
        // With the cursor at 1, slots 1 and 2 receive events 2 and 3. With the cursor on the last
        // event or on the marker the loop is empty, as no ordinary event follows.
        for (uint32_t i = k.cursor; i < k.end_after; i++) EXPECT_EQ(words(i), named(i + 1)) << i;
        EXPECT_EQ(words(k.end_after), end_marker());
        // The marker is copied down and not erased, so slots 3 and 4 both hold one after a delete.
        // The lower one now ends the table.
        EXPECT_EQ(words(4), end_marker()) << "the old slot keeps its copy";
        native_regs_t want = returned_regs(StackCall(), in);
        // a0 ends on the marker's new slot, or on its old one when the cursor was already there.
        want.a[0] = event(k.end_after);
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(k.cursor != 4 || r.ram.empty());
    }
}

TEST_F(TimelineEdits, ATableWithoutAnEndUpToTheSentinelDeclinesUntouched) {
    // The zone select's copy writes ROM bytes over the sentinel: no marker
    // up to and including event 255.
    for (uint32_t i = 0; i <= 255; i++) put_event(i, uint16_t(i), 1, 2, 0x0102);
    put_event(256, 0x7000, 0, 0, 0x8000);  // beyond the table
    // A cursor near the end and one at the start must both give up. The marker at 256 would be
    // found by a scan that went one event too far.
    for (uint32_t row : {INSERT, DELETE}) {
        SCOPED_TRACE(hex(row));
        EXPECT_TRUE(declined_clean(at_cursor(row, event(250))));
        EXPECT_TRUE(declined_clean(at_cursor(row, event(0))));
    }
    // With the sentinel in place the scan stops there: delete runs up to it,
    // and insert finds the table full.
    put_event(255, 0x4000, 0, 0, 0xFFFF);
    const RowResult ins = at_cursor(INSERT, event(250));
    ASSERT_TRUE(ins.done());
    EXPECT_TRUE(ins.ram.empty());
    // The sentinel at 255 counts as the marker found, so a0 again stands one event past it, at
    // 256.
    EXPECT_EQ(ins.regs.a[0], event(256));
    const RowResult del = at_cursor(DELETE, event(253));
    ASSERT_TRUE(del.done());
    // Event 254 moves down to 253 and the sentinel is copied onto 254, where a0 stops.
    EXPECT_EQ(words(254), (std::vector<uint16_t>{0x4000, 0, 0, 0xFFFF}));
    EXPECT_EQ(del.regs.a[0], event(254));
}

TEST_F(TimelineEdits, SortOrdersByTimeKeepingEqualTimesInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<int16_t> whens;
        // For 5, 3, 3, 1 the first 3 moves in front of 5, the second stops behind the first, and 1
        // then goes to the front: old indexes 3, 1, 2, 0.
        std::vector<uint32_t> order;  // the old index of each event afterwards
        // Where events moved, a1 is the slot that the last moved event reached and a2 the slot
        // after it. For 1, 4, 2, 5 the 2 stops at slot 1, so they are events 1 and 2.
        uint32_t a1, a2;              // 0: unchanged
    } cases[] = {
        {"5, 3, 3, 1", {5, 3, 3, 1}, {3, 1, 2, 0}, event(0), event(1)},
        {"already in order", {1, 2, 2, 9}, {0, 1, 2, 3}, 0, 0},
        {"signed times", {3, -2, 0x7000, -0x8000}, {3, 1, 0, 2}, event(0), event(1)},
        {"moving back stops above a negative time", {-2, 9, 5}, {0, 2, 1}, event(1), event(2)},
        {"one step back", {1, 4, 2, 5}, {0, 2, 1, 3}, event(1), event(2)},
        {"a single event", {7}, {0}, 0, 0},
        {"no events", {}, {}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const uint32_t n = uint32_t(k.whens.size());
        // The other three words carry the old index, which tells events with equal times apart:
        // the two 3s of the first case have x 0x201 and 0x202.
        for (uint32_t i = 0; i < n; i++) put_event(i, uint16_t(k.whens[i]), uint16_t(0x200 + i), uint16_t(0x300 + i), uint16_t(0x0100 + i));
        // Time 0x7777 is later than the times in the cases, the largest being 0x7000, so the
        // marker keeps its place behind the events.
        put_event(n, 0x7777, 0x1111, 0x2222, 0x80AA);
        native_regs_t in = entry_regs();
        in.a[1] = 0x11111111;
        in.a[2] = 0x22222222;
        // The high word must come back as 0xABCD, because the sort loads times as words. With no
        // events d0 is expected back whole, 0x5555 included.
        in.d[0] = 0xABCD5555;
        const RowResult r = call_row(SORT, StackCall(), in);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t j = k.order[i];
            EXPECT_EQ(words(i), (std::vector<uint16_t>{uint16_t(k.whens[j]), uint16_t(0x200 + j), uint16_t(0x300 + j),
                                                       uint16_t(0x0100 + j)}))
                << i;
        }
        EXPECT_EQ(words(n), end_marker());
        native_regs_t want = returned_regs(StackCall(), in);
        if (n) want.d[0] = 0xABCD7777;  // the marker's time, compared last
        want.a[0] = event(n);
        if (k.a1) want.a[1] = k.a1;
        if (k.a2) want.a[2] = k.a2;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(k.a1 || r.ram.empty()) << "nothing moved, nothing written";
    }
}

TEST_F(TimelineEdits, AnEndMarkerEarlierThanTheEventBeforeItRunsTheSortOnToTheSentinel) {
    put_event(0, 5, 0x200, 0x300, 0x0100);
    // Time 2 sorts in front of event 0's time 5. The marker is thereby moved behind the scan,
    // which then finds no end before the sentinel.
    put_event(1, 2, 0x1111, 0x2222, 0x80AA);  // the marker, earlier than event 0
    put_event(255, 0x4000, 0, 0, 0xFFFF);
    const RowResult r = call_row(SORT, StackCall());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[0], event(255));
    EXPECT_EQ(uint16_t(r.regs.d[0]), 0x4000);
    EXPECT_EQ(words(255), (std::vector<uint16_t>{0x4000, 0, 0, 0xFFFF}));
    // The zone select's copy has put ROM bytes over the sentinel.
    for (uint32_t i = 0; i <= 255; i++) put_event(i, uint16_t(300 - i), 1, 2, 0x0102);
    put_event(0, 5, 0x200, 0x300, 0x0100);
    put_event(1, 2, 0x1111, 0x2222, 0x80AA);
    EXPECT_TRUE(declined_clean(call_row(SORT, StackCall())));
    // A marker just past event 255 is beyond the table: still no end.
    put_event(256, 0x7000, 0, 0, 0x8000);
    EXPECT_TRUE(declined_clean(call_row(SORT, StackCall())));
}

TEST_F(TimelineEdits, InspectorStartClearsItsFieldsAndTakesTheMarkFrame) {
    GameObj o;
    o.handler(0x143AAE).timer(0x1234).parent(PLAYER1_REC).frame(0x0BBBBB).x(0x00A00000).y(0x00500000);
    // Gives the fields that the start clears nonzero bytes beforehand, 0xBC at offset 28 for
    // example, so that a missed clear is seen.
    for (uint32_t off = 28; off < 108; off++) o.put<uint8_t>(off, uint8_t(0xA0 + off));
    const uint32_t obj = put_obj(hm, 11, 0, o);
    GameObj placed;
    // Reads the record back from RAM, so the expectation starts from what the routine really finds
    // there.
    placed.load(hm, obj);
    native_regs_t in = entry_regs();
    in.a[0] = obj;
    const StackCall s;
    const RowResult r = call_row(0x143AAE, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(s, in)));
    // The long just below the entry stack pointer must hold 0x143AB4, an address 6 bytes into the
    // routine, as a call made there would leave it.
    EXPECT_EQ(hm.ram32(s.entry_a7() - 4), 0x143AB4u);
    GameObj want = placed;
    // The handler moves on to 0x143AC4, so the start is not run again through this field.
    want.handler(0x143AC4).frame(0x05A4E8);
    for (uint32_t off : {28u, 30u, 52u, 58u, 62u}) want.put<uint16_t>(off, 0);
    want.put<uint32_t>(36, 0);
    want.put<uint32_t>(40, 0);
    GameObj got;
    got.load(hm, obj);
    // Compares the whole record, which also proves that the timer, parent, position and remaining
    // filler bytes are kept.
    EXPECT_EQ(got.b, want.b);
    EXPECT_TRUE(writes_only(r, {{obj, obj + 107}, {s.entry_a7() - 4, s.entry_a7() - 1}}));
}

}  // namespace
