/*
 * Turns a sound command number into length-prefixed messages in the sound RAM ring, or into
 * messages that stop or adjust what an earlier command started. A command picks a record through
 * the table that RAM_SND_TABLE points at, and the kind of the record decides which messages go
 * out. Work RAM remembers started channels and tracks, so that a later request can tell what there
 * is to stop or change. A request typically loads the write index, hands it from send to send and
 * stores it last. Fn_004088 copies the ROM records to work RAM and switches the table pointer to
 * the copy.
 */
#include "game/core/sound_cmd.h"

#include <array>
#include <initializer_list>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Record kinds.
enum : uint8_t { KIND_CHANNEL = 0, KIND_CHANNEL2 = 1, KIND_TRACK = 2, KIND_BLOCK = 3, KIND_SILENT = 4 };
// Record fields.
constexpr uint32_t REC_CHANNEL = 1, REC_VALUE = 2, REC_TRACK = 3, REC_START_A = 4, REC_START_B = 5,
                   REC_TRACK_VALUE = 6, REC_VALUE2 = 3;

// Sizes of the record kinds as the work-RAM table copies them; a kind-3
// record adds its count.
constexpr uint32_t RECORD_SIZE[] = {3, 4, 8, 2, 2};
// Highest number of table entries records_fit accepts: a last command of 255 passes, 256 does not.
constexpr uint32_t MAX_COMMANDS = 256;
// Exactly eight characters with no terminating zero; table_built compares all of them, the two
// spaces included.
constexpr char MARKER[8] = {'V', 'E', 'X', 'M', 'O', 'R', ' ', ' '};

// SND_INDEX holds twice the ring position: a stored 0x0010 means byte 8. Both helpers must be used
// together so that the scale stays right.
uint16_t read_index(native_ctx_t* c) { return rd16(c, SND_INDEX) >> 1; }
void store_index(native_ctx_t* c, uint16_t i) { wr16(c, SND_INDEX, uint16_t(i * 2)); }

// The index advances after the write and wraps through the mask, so a message may run over the end
// of the ring and continue at its base.
void ring_put(native_ctx_t* c, uint32_t base, uint16_t* i, uint8_t v) {
    wr8(c, base + *i, v);
    *i = (*i + 1) & SND_RING_MASK;
}

// Builds the message in the buffer (length and command in one word) and
// sends it at the running index.
void send(native_ctx_t* c, uint16_t* i, std::initializer_list<uint8_t> msg) {
    const uint8_t* m = msg.begin();
    // The length byte counts itself and the command, so it must equal the size of the list: {3,
    // 0x81, cb} stores the word 0x0381 and then cb. Sound_WriteScratch copies by that byte, not by
    // the list.
    wr16(c, RAM_SND_MSG, uint16_t(m[0] << 8 | m[1]));
    for (size_t k = 2; k < msg.size(); k++) wr8(c, RAM_SND_MSG + uint32_t(k), m[k]);
    Sound_WriteScratch(c, i);
}

// Two lookups: the pointer in RAM_SND_TABLE gives the table, and the long at four times the
// command gives the record. The same code thus serves both the ROM table and the work RAM copy.
uint32_t record_of(native_ctx_t* c, int16_t command) {
    return rd32(c, rd32(c, RAM_SND_TABLE) + uint32_t(4 * int32_t(command)));
}

// Bit 7 does not take part in the choice of entry, so channel bytes 0x05 and 0x85 share one; the
// entry's content keeps the full byte.
uint32_t channel_entry(uint8_t channel) { return RAM_SND_CHANNELS + (channel & 0x7F); }

// Channels and tracks count from 1, with eight cells to a channel: channel 2, track 3 is cell 8 +
// 3 - 1 = 10.
uint32_t track_cell(uint8_t channel, uint8_t track) {
    return RAM_SND_TRACKS + ext_l((channel - 1) * 8 + track - 1);
}

// Silences and forgets a remembered channel.
void stop_channel(native_ctx_t* c, uint16_t* i, uint32_t entry) {
    // The stored byte is what gets sent, bit 7 included, so the stop names the channel just as it
    // was started. Zero means nothing is remembered and no message goes out.
    const uint8_t cb = rd8(c, entry);
    if (cb == 0) return;
    wr8(c, entry, 0);
    send(c, i, {4, 0x86, cb, 0});
    send(c, i, {3, 0x82, cb});
}

void stop_tracks(native_ctx_t* c, uint16_t* i) {
    for (uint8_t ch = 1; ch <= 4; ch++) {
        for (uint8_t tr = 1; tr <= 8; tr++) {
            // A non-zero cell is the value the track was started with, and the 0x8F message needs
            // it. The cells are only read here; zeroing one is done in stop.
            const uint8_t v = rd8(c, track_cell(ch, tr));
            if (v) send(c, i, {5, 0x8F, ch, tr, v});
        }
    }
}

// Without a sound RAM slot the request runs on a copy of the context whose
// slot holds a zeroed scratch buffer; the accessors still reach sound RAM.
template <class Request> void with_dpram(native_ctx_t* c, Request&& request) {
    if (c->dpram) {
        request(c);
        return;
    }
    // The buffer and the copied context live only as long as this call, so a request must not keep
    // a pointer to either.
    uint8_t scratch[SND_DPRAM_SIZE] = {};
    native_ctx_t copy = *c;
    copy.dpram = scratch;
    request(&copy);
}

void play(native_ctx_t* c, int16_t command) {
    // The last command number is itself playable. A muted, negative or too large command leaves
    // the ring, the index and the remembered state alone.
    if (rd8(c, RAM_SND_MUTE) != 0 || command < 0 || command > s16at(c, ROM_SND_LAST)) return;
    const uint32_t r = record_of(c, command);
    uint16_t i = read_index(c);
    const uint8_t cb = rd8(c, r + REC_CHANNEL);
    switch (rd8(c, r)) {
    case KIND_CHANNEL:
        wr8(c, channel_entry(cb), cb);
        send(c, &i, {3, 0x81, cb});
        send(c, &i, {4, 0x86, cb, rd8(c, r + REC_VALUE)});
        // A channel byte with bit 7 set gets its value twice, once under the full byte and once
        // without the bit: 0x85 is followed by 0x05.
        if (cb & 0x80) send(c, &i, {4, 0x86, uint8_t(cb & 0x7F), rd8(c, r + REC_VALUE)});
        break;
    case KIND_CHANNEL2:
        wr8(c, channel_entry(cb), cb);
        send(c, &i, {3, 0x81, cb});
        send(c, &i, {4, 0x86, cb, rd8(c, r + REC_VALUE)});
        send(c, &i, {4, 0x88, cb, rd8(c, r + REC_VALUE2)});
        break;
    case KIND_TRACK: {
        const uint8_t tr = rd8(c, r + REC_TRACK);
        const uint32_t cell = track_cell(cb, tr);
        // Whatever is remembered for this cell is stopped first, with its old value, because the
        // cell is overwritten below and that value would be lost.
        if (const uint8_t old = rd8(c, cell)) send(c, &i, {5, 0x8F, cb, tr, old});
        send(c, &i, {6, 0x8D, cb, tr, rd8(c, r + REC_START_A), rd8(c, r + REC_START_B)});
        send(c, &i, {6, 0x8E, cb, tr, rd8(c, r + REC_TRACK_VALUE), rd8(c, r + REC_VALUE)});
        wr8(c, cell, rd8(c, r + REC_TRACK_VALUE));
        break;
    }
    case KIND_BLOCK:
        // The count byte follows the kind, and the bytes after it go to the ring unchanged as
        // ready-made messages. Nothing is remembered for them.
        Sound_CopyToRing(c, r + 1, SND_RING, &i);
        break;
    case KIND_SILENT:
        break;
    default:
        return;
    }
    // Stored only after the message bytes are in the ring, so the shared index never runs ahead of
    // the data.
    store_index(c, i);
}

// Undoes what play remembered for the same record. The mute byte is not consulted, so a sound
// started earlier can still be stopped while muted.
void stop(native_ctx_t* c, int16_t command) {
    const uint32_t r = record_of(c, command);
    uint16_t i = read_index(c);
    const uint8_t cb = rd8(c, r + REC_CHANNEL);
    switch (rd8(c, r)) {
    case KIND_TRACK: {
        const uint8_t tr = rd8(c, r + REC_TRACK);
        const uint32_t cell = track_cell(cb, tr);
        // The value comes from the cell, not from the record, so this also stops a track that
        // another record started in the same cell.
        if (const uint8_t v = rd8(c, cell)) {
            wr8(c, cell, 0);
            send(c, &i, {5, 0x8F, cb, tr, v});
        }
        break;
    }
    case KIND_CHANNEL:
    case KIND_CHANNEL2:
        stop_channel(c, &i, channel_entry(cb));
        break;
    case KIND_BLOCK:
    case KIND_SILENT:
        break;
    default:
        return;
    }
    store_index(c, i);
}

// ---- message writers: command word at A7+4, argument words after it ----------

enum class gate_t { channel, track };

// The arguments are words, and the byte used is the low one: after the return address and the
// command word at A7+4, the words at +6, +8 and +10 have their low bytes at +7, +9 and +11.
struct writer_args_t {
    uint32_t rec;
    uint8_t channel;  // byte 1 of the record
    uint8_t track;    // byte 3 of the record
    uint32_t sp;      // entry A7
    uint8_t arg(native_ctx_t* c, uint32_t n) const { return rd8(c, sp + n); }  // A7+7, +9, +11
};

// Looks up the record, tests the gate and, when it passes, lets `write` send
// its one message at the write index; the new index is stored after it.
template <class Write> int run_writer(native_ctx_t* c, native_regs_t* r, gate_t gate, Write&& write) {
    writer_args_t a;
    a.sp = r->a[7];
    a.rec = record_of(c, s16at(c, a.sp + 4));
    a.channel = rd8(c, a.rec + REC_CHANNEL);
    a.track = rd8(c, a.rec + REC_TRACK);
    if (gate == gate_t::channel) {
        // A closed gate is still a completed call: it returns 0 with nothing sent and the index
        // untouched.
        if (rd8(c, channel_entry(a.channel)) == 0) return 0;
    } else {
        const uint8_t v = rd8(c, track_cell(a.channel, a.track));
        // The track must still carry this record's own value. If another record has since taken
        // the cell, the change would hit the wrong sound, so it is dropped.
        if (v == 0 || v != rd8(c, a.rec + REC_TRACK_VALUE)) return 0;
    }
    uint16_t i = read_index(c);
    write(a, &i);
    store_index(c, i);
    return 0;
}

// An argument byte with bit 7 set stands for the record's own value; the
// 68k routine rewrites it in place on the caller's stack.
uint8_t resolve_arg(native_ctx_t* c, const writer_args_t& a, uint32_t n) {
    uint8_t v = a.arg(c, n);
    if (v & 0x80) {
        // With REC_VALUE at 0x30, an argument of 0x80 becomes 0x30, both in the result and on the
        // stack; 0x7F and below pass as they are.
        v = rd8(c, a.rec + REC_VALUE);
        wr8(c, a.sp + n, v);
    }
    return v;
}

// The 0x8C writers differ only in their selector.
int write_select(native_ctx_t* c, native_regs_t* r, uint8_t selector) {
    return run_writer(c, r, gate_t::channel, [&](const writer_args_t& a, uint16_t* i) {
        send(c, i, {6, 0x8C, a.channel, a.arg(c, 7), selector, a.arg(c, 9)});
    });
}

// The track writers send the channel and track and one more value.
int write_track(native_ctx_t* c, native_regs_t* r, uint8_t command) {
    return run_writer(c, r, gate_t::track, [&](const writer_args_t& a, uint16_t* i) {
        send(c, i, {5, command, a.channel, a.track, a.arg(c, 7)});
    });
}

}  // namespace

int Sound_WriteScratchBase(native_ctx_t* c, uint32_t base, uint16_t* i) {
    const uint8_t length = rd8(c, RAM_SND_MSG);
    // An empty message returns -1 before the index moves. Messages built by send always have a
    // length, so only a direct caller can meet this.
    if (length == 0) return -1;
    for (uint32_t k = 0; k < length; k++) ring_put(c, base, i, rd8(c, RAM_SND_MSG + k));
    return length;
}

int Sound_WriteScratch(native_ctx_t* c, uint16_t* i) { return Sound_WriteScratchBase(c, SND_RING, i); }

uint32_t Sound_CopyToRing(native_ctx_t* c, uint32_t block, uint32_t base, uint16_t* i) {
    const uint32_t count = rd8(c, block);
    for (uint32_t k = 1; k <= count; k++) ring_put(c, base, i, rd8(c, block + k));
    // The count byte is not copied but is included in the result, so adding the result to the
    // block address gives the byte after the block. A count of 0 copies nothing and returns 1.
    return count + 1;
}

void Sound_PlayCmd(native_ctx_t* c, int16_t command) {
    with_dpram(c, [&](native_ctx_t* cc) { play(cc, command); });
}

// Runs stop rather than play, whatever the name suggests.
void Sound_PlayCmdForced(native_ctx_t* c, int16_t command) {
    with_dpram(c, [&](native_ctx_t* cc) { stop(cc, command); });
}

void Sound_StopAll(native_ctx_t* c) {
    with_dpram(c, [](native_ctx_t* cc) {
        uint16_t i = read_index(cc);
        // All 128 entries are walked under one running index. With everything remembered this
        // writes 128 * 7 bytes for channels and 32 * 5 for tracks, 1056 in all.
        for (uint32_t k = 0; k < 128; k++) stop_channel(cc, &i, RAM_SND_CHANNELS + k);
        stop_tracks(cc, &i);
        store_index(cc, i);
    });
}

void Sound_StopAllPart2(native_ctx_t* c) {
    with_dpram(c, [](native_ctx_t* cc) {
        uint16_t i = read_index(cc);
        stop_tracks(cc, &i);
        store_index(cc, i);
    });
}

// Writes four bytes straight to sound RAM, past the ring and the index.
void Sound_SetVolume(native_ctx_t* c, uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3) {
    wr8(c, SND_VOLUME, v0);
    wr8(c, SND_VOLUME + 1, v1);
    wr8(c, SND_VOLUME + 2, v2);
    wr8(c, SND_VOLUME + 3, v3);
}

void Sound_ResetDpram(native_ctx_t* c) {
    for (uint32_t a = 0; a < SND_DPRAM_SIZE; a += 4) wr32(c, SND_RING + a, 0);
    // Commands work from the ROM records after a reset, until Fn_004088 points the table at work
    // RAM.
    wr32(c, RAM_SND_TABLE, ROM_SND_TABLE);
    wr8(c, RAM_SND_MUTE, 0);
}

int Fn_003960(native_ctx_t* c, native_regs_t*) {
    Sound_ResetDpram(c);
    return 0;
}

int Fn_003998(native_ctx_t* c, native_regs_t* r) {
    // The caller keeps the index in the low word of D1 as a plain byte position, not doubled, and
    // SND_INDEX is neither read nor stored.
    uint16_t i = uint16_t(r->d[1]);
    const int length = Sound_WriteScratchBase(c, r->a[1], &i);
    if (length < 0) return -1;
    r->d[0] = 0x0000FFFF;
    r->d[1] = (r->d[1] & 0xFFFF0000) | i;
    r->a[2] = RAM_SND_MSG + uint32_t(length);
    return 0;
}

int Fn_0039B8(native_ctx_t* c, native_regs_t* r) {
    uint16_t i = read_index(c);
    Sound_CopyToRing(c, r->a[0], SND_RING, &i);
    store_index(c, i);
    return 0;
}

int Fn_003B4E(native_ctx_t* c, native_regs_t* r) {
    uint16_t i = uint16_t(r->d[1]);
    // A0 ends just past the block, so blocks lying back to back can be copied by repeated calls.
    r->a[0] += Sound_CopyToRing(c, r->a[0], r->a[1], &i);
    r->d[1] = (r->d[1] & 0xFFFF0000) | i;
    r->d[0] |= 0xFFFF;
    return 0;
}

int Fn_003B66(native_ctx_t* c, native_regs_t* r) {
    Sound_PlayCmdForced(c, int16_t(tq_arg_word(c, r, 4)));
    return 0;
}

int Fn_003C12(native_ctx_t* c, native_regs_t*) {
    Sound_StopAllPart2(c);
    return 0;
}

int Fn_003C24(native_ctx_t* c, native_regs_t*) {
    Sound_StopAll(c);
    return 0;
}

int Fn_003CBA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    Sound_SetVolume(c, rd8(c, sp + 5), rd8(c, sp + 7), rd8(c, sp + 9), rd8(c, sp + 11));
    return 0;
}

int Fn_003CE0(native_ctx_t* c, native_regs_t* r) {
    return run_writer(c, r, gate_t::channel, [&](const writer_args_t& a, uint16_t* i) {
        // Both arguments are resolved before the send, and each may rewrite its stack byte. In the
        // message they come ahead of the byte at A7+7.
        const uint8_t b9 = resolve_arg(c, a, 9), b11 = resolve_arg(c, a, 11);
        send(c, i, {7, 0x89, a.channel, b9, b11, a.arg(c, 7), 0});
    });
}

// Sends the same message as Fn_003CE0 under the same gate, but takes its values as parameters, so
// replacing a value with bit 7 set touches no stack.
void Sound_ChannelVolume(native_ctx_t* c, int16_t command, uint8_t level, uint8_t volume1, uint8_t volume2) {
    with_dpram(c, [&](native_ctx_t* cc) {
        const uint32_t rec = record_of(cc, command);
        const uint8_t channel = rd8(cc, rec + REC_CHANNEL);
        if (rd8(cc, channel_entry(channel)) == 0) return;
        const auto resolve = [&](uint8_t v) { return v & 0x80 ? rd8(cc, rec + REC_VALUE) : v; };
        uint16_t i = read_index(cc);
        send(cc, &i, {7, 0x89, channel, resolve(volume1), resolve(volume2), level, 0});
        store_index(cc, i);
    });
}

int Fn_003D54(native_ctx_t* c, native_regs_t* r) {
    return run_writer(c, r, gate_t::channel, [&](const writer_args_t& a, uint16_t* i) {
        // Called for its rewrite of the stack byte alone; the message carries the byte at A7+7.
        resolve_arg(c, a, 9);
        send(c, i, {4, 0x86, a.channel, a.arg(c, 7)});
    });
}

int Fn_003DB0(native_ctx_t* c, native_regs_t* r) {
    return run_writer(c, r, gate_t::channel, [&](const writer_args_t& a, uint16_t* i) {
        send(c, i, {4, 0x87, a.channel, a.arg(c, 7)});
    });
}

int Fn_003E00(native_ctx_t* c, native_regs_t* r) { return write_track(c, r, 0x8A); }
int Fn_003E5E(native_ctx_t* c, native_regs_t* r) { return write_track(c, r, 0x8B); }

int Fn_003EBC(native_ctx_t* c, native_regs_t* r) {
    return run_writer(c, r, gate_t::track, [&](const writer_args_t& a, uint16_t* i) {
        send(c, i, {6, 0x90, a.channel, a.track, rd8(c, a.rec + REC_TRACK_VALUE), a.arg(c, 7)});
    });
}

int Fn_003F1E(native_ctx_t* c, native_regs_t* r) {
    return run_writer(c, r, gate_t::track, [&](const writer_args_t& a, uint16_t* i) {
        // Same command as write_select with selector 1, but the track comes from the record and
        // the track gate applies.
        send(c, i, {6, 0x8C, a.channel, a.track, 1, a.arg(c, 7)});
    });
}

int Fn_003F80(native_ctx_t* c, native_regs_t* r) { return write_select(c, r, 1); }
int Fn_003FD8(native_ctx_t* c, native_regs_t* r) { return write_select(c, r, 4); }
int Fn_004030(native_ctx_t* c, native_regs_t* r) { return write_select(c, r, 7); }

namespace {

bool table_built(native_ctx_t* c) {
    bool marked = true;
    for (uint32_t k = 0; k < 8; k++) marked = marked && rd8(c, RAM_SND_MARKER + k) == uint8_t(MARKER[k]);
    return marked;
}

// Every record is checked before the table is written: an unknown kind, or a
// table or records larger than their areas, leave it to the 68k routine.
bool records_fit(native_ctx_t* c) {
    const int16_t last = s16at(c, ROM_SND_LAST);
    uint32_t total = 0;
    for (int32_t n = 0; n <= last; n++) {
        // Tested before the entry is read, so a table that is too long is refused without reading
        // past the limit. A negative last command skips the loop and counts as fitting.
        if (uint32_t(n) >= MAX_COMMANDS) return false;
        const uint32_t rec = rd32(c, ROM_SND_TABLE + 4 * uint32_t(n));
        const uint8_t kind = rd8(c, rec);
        if (kind > KIND_SILENT) return false;
        // The kind was checked just above, which keeps this lookup inside RECORD_SIZE. A block
        // with count 10 takes 2 + 10 = 12 bytes.
        total += RECORD_SIZE[kind] + (kind == KIND_BLOCK ? rd8(c, rec + 1) : 0);
        // Records are packed from RAM_SND_RECORDS up, and the track cells begin at RAM_SND_TRACKS,
        // so a larger total would overwrite them.
        if (total > RAM_SND_TRACKS - RAM_SND_RECORDS) return false;
    }
    return true;
}

}  // namespace

// Only reads, so a caller can ask ahead, before doing work that a decline could not take back.
bool Sound_TableWouldDecline(native_ctx_t* c) { return !table_built(c) && !records_fit(c); }

int Fn_004088(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    // MOVEM of D0-D7 and A0-A6 below the return address; they come back unchanged.
    for (uint32_t k = 0; k < 15; k++) wr32(c, sp - 60 + 4 * k, k < 8 ? r->d[k] : r->a[k - 8]);
    // Set even when the copy already exists, because Sound_ResetDpram points the table back at
    // ROM.
    wr32(c, RAM_SND_TABLE, RAM_SND_ENTRIES);

    if (table_built(c)) return 0;
    // Must come before the marker is written, or a refused build would pass for a finished one on
    // the next call.
    if (!records_fit(c)) return -1;

    const int16_t last = s16at(c, ROM_SND_LAST);
    for (uint32_t k = 0; k < 8; k++) wr8(c, RAM_SND_MARKER + k, uint8_t(MARKER[k]));
    uint32_t p = RAM_SND_RECORDS;
    for (int32_t n = 0; n <= last; n++) {
        const uint32_t rec = rd32(c, ROM_SND_TABLE + 4 * uint32_t(n));
        const uint8_t kind = rd8(c, rec);
        const uint32_t size = RECORD_SIZE[kind] + (kind == KIND_BLOCK ? rd8(c, rec + 1) : 0);
        // Entry n gets the address of its copy, and the next record starts right behind it: after
        // a 3-byte record at p, the next lies at p + 3.
        wr32(c, RAM_SND_ENTRIES + 4 * uint32_t(n), p);
        for (uint32_t k = 0; k < size; k++) wr8(c, p + k, rd8(c, rec + k));
        p += size;
    }
    return 0;
}

// ---- rows ----------------------------------------------------------------------

namespace {

TQ_WRAP_FN(003960)
TQ_WRAP_FN(003998)
TQ_WRAP_FN(0039B8)
TQ_WRAP_FN(003B4E)
TQ_WRAP_FN(003B66)
TQ_WRAP_FN(003C12)
TQ_WRAP_FN(003C24)
TQ_WRAP_FN(003CBA)
TQ_WRAP_FN(003CE0)
TQ_WRAP_FN(003D54)
TQ_WRAP_FN(003DB0)
TQ_WRAP_FN(003E00)
TQ_WRAP_FN(003E5E)
TQ_WRAP_FN(003EBC)
TQ_WRAP_FN(003F1E)
TQ_WRAP_FN(003F80)
TQ_WRAP_FN(003FD8)
TQ_WRAP_FN(004030)
TQ_WRAP_FN(004088)

int rts_native_0039D8(native_ctx_t* c, native_regs_t* r) {
    // Sound_PlayCmd returns nothing, so there is no decline to pass on.
    return tq_wrap_never(r, [&] { Sound_PlayCmd(c, int16_t(tq_arg_word(c, r, 4))); });
}

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(003960),
    TQ_ROW_FN(003998),
    TQ_ROW_FN(0039B8),
    tq_row(0x0039D8, NATIVE_KIND_RTS, rts_native_0039D8, "Fn 0x0039D8 Sound_PlayCmd", TQ_MASKS_NONE),
    TQ_ROW_FN(003B4E),
    TQ_ROW_FN(003B66),
    TQ_ROW_FN(003C12),
    TQ_ROW_FN(003C24),
    TQ_ROW_FN(003CBA),
    TQ_ROW_FN_AS(003CE0, "volume cmd", TQ_MASKS_ARGS),
    TQ_ROW_FN(003D54),
    TQ_ROW_FN(003DB0),
    TQ_ROW_FN(003E00),
    TQ_ROW_FN(003E5E),
    TQ_ROW_FN(003EBC),
    TQ_ROW_FN(003F1E),
    TQ_ROW_FN(003F80),
    TQ_ROW_FN(003FD8),
    TQ_ROW_FN(004030),
    TQ_ROW_FN(004088),
};

}  // namespace

// The last two members are empty because this group has no resumable segments.
extern const tq_native_group_t tq_rows_sound_cmd{"sound_cmd", 4, ROWS, std::size(ROWS), nullptr, 0};
