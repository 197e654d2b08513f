/*
 * Queues sound messages as bytes in a ring in work RAM and shifts them out as 10-bit frames
 * through two bits of an output port. The message builders read their arguments from the 68k
 * stack, turn numbers into decimal digits and then packed BCD, and put the bytes in the ring
 * between a command byte and an end byte. Sound_PushCmd sends one byte a call, while flush empties
 * the ring. Both indices and the port shadow live in game RAM, and sound_init_000BA2 must set them
 * before the first message. A return of -1 declines the call.
 */
#include <array>

#include "game/core/soundque.h"

#include "native/tq_wrappers.h"

namespace {

// Packed decimal digits reach at most 0x99, so a number in range cannot look like the end of a
// message.
constexpr uint8_t END_BYTE = 0xFF;
constexpr uint8_t DIGIT_ZERO = 0x30;
constexpr uint8_t BLANK = 0x20;
constexpr uint32_t STRING_CHARS = 10;  // characters of a 0x000AC6 message
// Values from here up overflow the 68k's word division by 10000, which then
// leaves the dividend's halves as quotient and remainder.
constexpr uint32_t DIVU_OVERFLOW = 655360000;
// Widest decimal conversion run natively: the pad loop is driven by game data.
constexpr uint32_t CONVERT_MAX_WIDTH = 255;

// Wraps only from exactly 127; an index already past the ring keeps climbing, which is why flush
// tests the range first.
uint16_t next_index(uint16_t i) { return i == SNDQ_LAST ? 0 : uint16_t(i + 1); }


// Sends w, leaving the registers as the 68k send loop does.
void send(native_ctx_t* c, native_regs_t* r, uint16_t w) {
    Sound_EnqueueExact(c, w);
    // Ten right shifts have used up the frame, and the 68k loop counter ends at -1.
    tq_set_low_word(&r->d[0], w >> 10);
    tq_set_low_word(&r->d[1], 0xFFFF);
    r->a[0] = RAM_SND_SERIAL;
    r->a[1] = HW_IO_PORT13;
}

// 0x000C8A on one byte. The byte is written even into a full queue, where
// the next store overwrites it.
void store(native_ctx_t* c, native_regs_t* r, uint8_t b) {
    const uint16_t head = rd16(c, RAM_SNDQ_HEAD);
    wr8(c, RAM_SNDQ + head, b);
    // Equal indices mean empty, so one slot stays free and the ring holds 127 bytes. With tail 5
    // and head 4 the head stays put and D0 is 0.
    const uint16_t n = next_index(head);
    const bool queued = n != rd16(c, RAM_SNDQ_TAIL);
    if (queued) wr16(c, RAM_SNDQ_HEAD, n);
    r->d[0] = queued ? 1 : 0;
    r->a[0] = RAM_SNDQ;
}

// 0x000CB4: v in decimal at buf, padded on the left to width, then a 0 byte.
int convert(native_ctx_t* c, uint32_t v, uint32_t buf, uint8_t pad, uint32_t width) {
    if (width > CONVERT_MAX_WIDTH) return -1;
    // The overflow case: 655360000 is 0x27100000, giving q = 0 and r = 10000, so the text is 0x3A
    // followed by "000".
    uint32_t q = v & 0xFFFF, r = v >> 16;
    if (v < DIVU_OVERFLOW) {
        q = v / 10000;
        r = v % 10000;
    }
    // Counts significant digits, at least one so that zero prints "0". For 1234567, q = 123 and r
    // = 4567, so n = 7 and output starts at entries[1]. From 100000000 up the first entry exceeds
    // 9 and is no longer a digit character.
    uint32_t n = 1;
    if (q >= 1000) n = 8;
    else if (q >= 100) n = 7;
    else if (q >= 10) n = 6;
    else if (q >= 1) n = 5;
    else if (r >= 1000) n = 4;
    else if (r >= 100) n = 3;
    else if (r >= 10) n = 2;
    const uint32_t entries[8] = {q / 1000, q % 1000 / 100, q % 100 / 10, q % 10,
                                 r / 1000, r % 1000 / 100, r % 100 / 10, r % 10};
    uint32_t at = buf;
    // The width is a minimum: a longer number is not cut, so the buffer needs the larger of n and
    // width, plus one byte for the 0.
    for (uint32_t i = n; i < width; i++) wr8(c, at++, pad);
    for (uint32_t i = 8 - n; i < 8; i++) wr8(c, at++, uint8_t(entries[i] | DIGIT_ZERO));
    wr8(c, at, 0);
    return 0;
}

// 0x000C30: k bytes of packed BCD, the leading 2k digits of v.
int queue_bcd(native_ctx_t* c, native_regs_t* r, uint32_t v, uint32_t k) {
    // With k = 2, 1234 queues 0x12 0x34 and 7 queues 0x00 0x07. 12345 also queues 0x12 0x34, as
    // its last digit is left behind.
    if (convert(c, v, RAM_SNDQ_DIGITS, DIGIT_ZERO, 2 * k) < 0) return -1;
    for (uint32_t i = 0; i < k; i++) {
        const uint8_t hi = rd8(c, RAM_SNDQ_DIGITS + 2 * i), lo = rd8(c, RAM_SNDQ_DIGITS + 2 * i + 1);
        // Only the high digit is masked; the low one keeps all its bits after the subtraction, so
        // a character above 0x3F also reaches the high half.
        store(c, r, uint8_t((hi & 0x0F) << 4 | uint8_t(lo - DIGIT_ZERO)));
    }
    return 0;
}

// Sends everything queued at once. The 68k loop never ends when an index
// lies outside the queue, so that case declines before the first port write.
int flush(native_ctx_t* c, native_regs_t* r) {
    const uint16_t head = rd16(c, RAM_SNDQ_HEAD);
    uint16_t tail = rd16(c, RAM_SNDQ_TAIL);
    if (head > SNDQ_LAST || tail > SNDQ_LAST) return -1;
    while (tail != head) {
        send(c, r, snd_serial_frame(rd8(c, RAM_SNDQ + tail)));
        tail = next_index(tail);
        // The tail is stored after each byte, so the RAM index always matches what has gone out.
        wr16(c, RAM_SNDQ_TAIL, tail);
        r->d[0] = 1;
    }
    r->d[0] = 0;
    return 0;
}

// The return address fills the first four stack bytes. A byte argument takes a whole word, so the
// next argument starts at +6.
uint8_t arg_x(native_ctx_t* c, const native_regs_t* r) { return rd8(c, r->a[7] + 4); }

// The builders of a command byte, one number as BCD(word, 2) and the end byte.
int word_message(native_ctx_t* c, native_regs_t* r, uint8_t command) {
    const uint8_t x = arg_x(c, r);
    // The sign extension makes a negative word a huge value: -1 takes convert's overflow path and
    // goes out as 0x15 0x35.
    const uint32_t v = ext_l(tq_arg_word(c, r, 6));
    // x is not masked: 3 turns 0xA0 into 0xA3, but 8 would give 0xA8, the byte Fn_000978 uses for
    // x = 0.
    store(c, r, command | x);
    if (queue_bcd(c, r, v, 2) < 0) return -1;
    store(c, r, END_BYTE);
    return 0;
}

// The builders of two fixed bytes.
int short_message(native_ctx_t* c, native_regs_t* r, uint8_t command) {
    store(c, r, command);
    store(c, r, END_BYTE);
    return 0;
}

}  // namespace

void Sound_EnqueueExact(native_ctx_t* ctx, uint16_t w) {
    // Starting from the shadow keeps the port's other six bits at their levels.
    uint8_t s = rd8(ctx, RAM_SND_SERIAL);
    for (unsigned i = 0; i < 10; i++) {
        // Each bit takes three port writes: data set up, clock low, clock high. The first set-up
        // write relies on the shadow's clock bit being high already, as start-up leaves it.
        s = uint8_t((s & ~SND_SERIAL_DATA) | ((w >> i) & 1));
        wr8(ctx, HW_IO_PORT13, s);
        wr8(ctx, HW_IO_PORT13, uint8_t(s & ~SND_SERIAL_CLOCK));
        s |= SND_SERIAL_CLOCK;
        wr8(ctx, HW_IO_PORT13, s);
    }
    // The clock ends high and the data line keeps the last bit, which is 1 after a byte frame
    // because of its stop bit.
    wr8(ctx, RAM_SND_SERIAL, s);
}

uint32_t Sound_PushCmd(native_ctx_t* ctx) {
    const uint16_t tail = rd16(ctx, RAM_SNDQ_TAIL);
    if (tail == rd16(ctx, RAM_SNDQ_HEAD)) return 0;
    Sound_EnqueueExact(ctx, snd_serial_frame(rd8(ctx, RAM_SNDQ + tail)));
    wr16(ctx, RAM_SNDQ_TAIL, next_index(tail));
    return 1;
}

// How the 68k widens the region word is not known for words with the top bit set.
bool Sound_InitDeclines(native_ctx_t* ctx) { return (rd16(ctx, ROM_REGION_WORD) & 0x8000) != 0; }

int sound_init_000BA2(native_ctx_t* ctx, native_regs_t* regs) {
    // Settled before the first write, so a declined start-up leaves RAM and port untouched.
    if (Sound_InitDeclines(ctx)) return -1;
    const uint16_t region = rd16(ctx, ROM_REGION_WORD);
    regs->d[0] = 0;
    wr16(ctx, RAM_SNDQ_HEAD, 0);
    wr16(ctx, RAM_SNDQ_TAIL, 0);
    // These steps change only the shadow; the port first sees both lines high in the send below.
    uint8_t s = uint8_t(rd8(ctx, RAM_SND_SERIAL) | SND_SERIAL_DATA);
    wr8(ctx, RAM_SND_SERIAL, s);
    s |= SND_SERIAL_CLOCK;
    wr8(ctx, RAM_SND_SERIAL, s);
    // Ten 1 bits carry no start bit, so the line just idles for ten clocks. This and the next
    // frame bypass the queue.
    send(ctx, regs, 0x3FF);
    send(ctx, regs, snd_serial_frame(END_BYTE));
    // This message is only queued and leaves with a later Sound_PushCmd or flush. The region takes
    // one byte: 2 goes out as 0x02.
    store(ctx, regs, 0xE0);
    if (queue_bcd(ctx, regs, region, 1) < 0) return -1;
    store(ctx, regs, END_BYTE);
    return 0;
}

int Fn_000910(native_ctx_t* ctx, native_regs_t* regs) {
    // Goes straight to the port, ahead of bytes still waiting in the queue.
    send(ctx, regs, tq_arg_word(ctx, regs, 4));
    return 0;
}

int Fn_000944(native_ctx_t* ctx, native_regs_t* regs) { return word_message(ctx, regs, 0xA0); }
int Fn_000978(native_ctx_t* ctx, native_regs_t* regs) { return word_message(ctx, regs, 0xA8); }
int Fn_0009AC(native_ctx_t* ctx, native_regs_t* regs) { return word_message(ctx, regs, 0xB0); }

int Fn_0009E0(native_ctx_t* ctx, native_regs_t* regs) {
    const uint8_t x = arg_x(ctx, regs);
    const uint32_t score = tq_arg_long(ctx, regs, 6);
    const uint32_t v = ext_l(tq_arg_word(ctx, regs, 10));
    store(ctx, regs, 0xB8 | x);
    // Five bytes hold ten digits, so 1234567 queues 00 01 23 45 67. The two numbers share the
    // digit buffer, so the first must be queued before the second is converted.
    if (queue_bcd(ctx, regs, score, 5) < 0 || queue_bcd(ctx, regs, v, 2) < 0) return -1;
    store(ctx, regs, END_BYTE);
    return 0;
}

int Fn_000A22(native_ctx_t* ctx, native_regs_t* regs) { return short_message(ctx, regs, 0xC0 | arg_x(ctx, regs)); }

int Fn_000A44(native_ctx_t* ctx, native_regs_t* regs) {
    const uint8_t x = arg_x(ctx, regs);
    const uint32_t table = tq_arg_long(ctx, regs, 6);
    const uint32_t v = ext_l(tq_arg_word(ctx, regs, 10));
    store(ctx, regs, 0xC8 | x);
    // Each table word gives one byte, and a value above 99 keeps its leading two digits: 150
    // becomes 0x15. With the two zero bytes these fill five bytes, the same layout as Fn_0009E0.
    for (uint32_t i = 0; i < 3; i++)
        if (queue_bcd(ctx, regs, rd16(ctx, table + 2 * i), 1) < 0) return -1;
    store(ctx, regs, 0x00);
    store(ctx, regs, 0x00);
    if (queue_bcd(ctx, regs, v, 2) < 0) return -1;
    store(ctx, regs, END_BYTE);
    return 0;
}

int Fn_000AC6(native_ctx_t* ctx, native_regs_t* regs) {
    const uint8_t x = arg_x(ctx, regs);
    const uint32_t text = tq_arg_long(ctx, regs, 6);
    store(ctx, regs, 0xD0 | x);
    bool ended = false;
    for (uint32_t i = 0; i < STRING_CHARS; i++) {
        // Once a 0 byte is met the text is not read again and the remaining places become blanks.
        uint8_t ch = ended ? 0 : rd8(ctx, text + i);
        ended = ch == 0;
        if (ended) ch = BLANK;
        // The character code travels in decimal: 'A' is 65 and goes out as 0x65, a blank as 0x32.
        // Codes from 100 up lose their last digit.
        if (queue_bcd(ctx, regs, ch, 1) < 0) return -1;
    }
    store(ctx, regs, END_BYTE);
    return 0;
}

int Fn_000B30(native_ctx_t* ctx, native_regs_t* regs) {
    short_message(ctx, regs, 0xE1);
    // Messages queued earlier go out first, followed by this one, all before the call returns.
    return flush(ctx, regs);
}

int Fn_000B4E(native_ctx_t* ctx, native_regs_t* regs) {
    const uint8_t b = arg_x(ctx, regs);
    store(ctx, regs, 0xE2);
    // Queued as it stands, not as BCD.
    store(ctx, regs, b);
    store(ctx, regs, END_BYTE);
    return flush(ctx, regs);
}

int Fn_000B76(native_ctx_t* ctx, native_regs_t* regs) { return short_message(ctx, regs, 0xE4); }
int Fn_000B8C(native_ctx_t* ctx, native_regs_t* regs) { return short_message(ctx, regs, 0xE5); }

int Fn_000C30(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t k = tq_arg_word(ctx, regs, 8);
    // k is a byte count of at most 127, since each byte needs two digits.
    if (2 * k > CONVERT_MAX_WIDTH) return -1;
    return queue_bcd(ctx, regs, tq_arg_long(ctx, regs, 4), k);
}

int Fn_000C8A(native_ctx_t* ctx, native_regs_t* regs) {
    store(ctx, regs, arg_x(ctx, regs));
    return 0;
}

int Fn_000CB4(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t v = tq_arg_long(ctx, regs, 4), buf = tq_arg_long(ctx, regs, 8);
    const uint8_t pad = uint8_t(tq_arg_word(ctx, regs, 12));
    return convert(ctx, v, buf, pad, tq_arg_word(ctx, regs, 14));
}

int rts_native_000BF6(native_ctx_t* ctx, native_regs_t* regs) {
    return tq_wrap_never(regs, [&] { Sound_PushCmd(ctx); });
}

TQ_WRAP_FN(000910)
TQ_WRAP_FN(000944)
TQ_WRAP_FN(000978)
TQ_WRAP_FN(0009AC)
TQ_WRAP_FN(0009E0)
TQ_WRAP_FN(000A22)
TQ_WRAP_FN(000A44)
TQ_WRAP_FN(000AC6)
TQ_WRAP_FN(000B30)
TQ_WRAP_FN(000B4E)
TQ_WRAP_FN(000B76)
TQ_WRAP_FN(000B8C)
TQ_WRAP_FN(000C30)
TQ_WRAP_FN(000C8A)
TQ_WRAP_FN(000CB4)

namespace {
// Sound_PushCmd has its own row because its wrapper and kind differ from the others;
// sound_init_000BA2 has none here.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(000910), TQ_ROW_FN(000944), TQ_ROW_FN(000978), TQ_ROW_FN(0009AC), TQ_ROW_FN(0009E0),
    TQ_ROW_FN(000A22), TQ_ROW_FN(000A44), TQ_ROW_FN(000AC6), TQ_ROW_FN(000B30), TQ_ROW_FN(000B4E),
    TQ_ROW_FN(000B76), TQ_ROW_FN(000B8C),
    tq_row(0x000BF6, NATIVE_KIND_RTS, rts_native_000BF6, "Fn 0x000BF6 Sound_PushCmd", TQ_MASKS_NONE),
    TQ_ROW_FN(000C30), TQ_ROW_FN(000C8A), TQ_ROW_FN(000CB4),
};
}  // namespace

const tq_native_group_t tq_rows_soundque = {"soundque", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
