/*
 * Packs a 32-byte port image into six channel bytes and keeps current, previous and edge bytes for
 * each in work RAM. Fn_001A78 gathers the image itself, while the kernel's frame tick passes one
 * to IO_PollInputs. Fn_00391A relies on the bytes the last poll stored.
 */
#include <array>

#include "game/core/input.h"

#include "native/tq_wrappers.h"

namespace {

uint8_t bit(uint8_t v, unsigned n) { return (v >> n) & 1; }

// Channels 2 to 5 share one layout: a direction nibble, three buttons and a start bit.
uint8_t pack_player(uint8_t dirs, uint8_t buttons, uint8_t start) {
    // Bit 7 is start; dirs 0x0E, buttons 7 and start 1 give 0xFE. The masks let callers pass bytes
    // with stray upper bits.
    return uint8_t((dirs & 0x0F) | (buttons & 0x07) << 4 | start << 7);
}

}  // namespace

void IO_PollPack(const uint8_t* io, uint8_t out[INPUT_CHANNELS]) {
    out[0] = uint8_t((io[0x00] & 0x0F) | bit(io[0x01], 1) << 4);
    out[1] = uint8_t((io[0x02] & 0x0F) | (io[0x01] & 0xF0));
    out[2] = pack_player(io[0x07], io[0x03], bit(io[0x02], 4));
    out[3] = pack_player(io[0x07] >> 4, io[0x03] >> 4, bit(io[0x02], 5));
    out[4] = pack_player(io[0x17], io[0x12], bit(io[0x02], 6));
    out[5] = pack_player(io[0x17] >> 4, io[0x12] >> 4, bit(io[0x02], 7));
}

void IO_PollInputs(native_ctx_t* ctx, const uint8_t* io) {
    // Must precede the store of the new bytes, or both edges would be lost.
    for (uint32_t k = INPUT_CHANNELS; k-- > 0;)
        wr8(ctx, input_channel_addr(k) + INPUT_PREVIOUS, rd8(ctx, input_channel_addr(k) + INPUT_CURRENT));
    uint8_t now[INPUT_CHANNELS];
    IO_PollPack(io, now);
    for (uint32_t k = 0; k < INPUT_CHANNELS; k++) wr8(ctx, input_channel_addr(k) + INPUT_CURRENT, now[k]);
    for (uint32_t k = 0; k < INPUT_CHANNELS; k++) {
        const uint32_t ch = input_channel_addr(k);
        const uint8_t prev = rd8(ctx, ch + INPUT_PREVIOUS), cur = now[k];
        // A bit going 1 to 0 gives 0 here: previous 0xFF and current 0xFE store 0xFE, and 0xFF as
        // released.
        wr8(ctx, ch + INPUT_PRESSED, uint8_t(~prev | cur));
        wr8(ctx, ch + INPUT_RELEASED, uint8_t(~cur | prev));
    }
}

int Fn_001A78(native_ctx_t* ctx, native_regs_t* regs) {
    uint8_t io[IO_PORT_BYTES];
    for (uint32_t i = 0; i < IO_PORT_BYTES; i++) io[i] = rd8(ctx, HW_IO_PORTS + i);
    // Read before the poll overwrites it.
    const uint8_t old5 = rd8(ctx, input_channel_addr(5) + INPUT_CURRENT);
    IO_PollInputs(ctx, io);
    const uint8_t new5 = rd8(ctx, input_channel_addr(5) + INPUT_CURRENT);
    regs->d[0] = uint8_t(~new5 | old5);
    tq_set_low_byte(&regs->d[1], uint8_t(~old5));
    return 0;
}

int Fn_00391A(native_ctx_t* ctx, native_regs_t* regs) {
    for (uint32_t k = 2; k <= 3; k++) {
        const uint32_t ch = input_channel_addr(k), counter = RAM_INPUT_REPEAT + (k - 2);
        const uint8_t held = rd8(ctx, counter);
        // Any changed bit restarts the count; an unchanged byte counts even with nothing pressed,
        // stopping at 0xFF instead of wrapping.
        if (rd8(ctx, ch + INPUT_CURRENT) != rd8(ctx, ch + INPUT_PREVIOUS)) wr8(ctx, counter, 0);
        else if (held != 0xFF) wr8(ctx, counter, uint8_t(held + 1));
    }
    regs->d[0] = extb_l(rd8(ctx, input_channel_addr(3) + INPUT_CURRENT));
    return 0;
}

TQ_WRAP_FN(001A78)
TQ_WRAP_FN(00391A)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(001A78),
    TQ_ROW_FN(00391A),
};
}  // namespace

const tq_native_group_t tq_rows_input = {"input", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
