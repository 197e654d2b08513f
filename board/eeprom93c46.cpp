#include "board/eeprom93c46.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/tq_file.h"

namespace {

constexpr uint32_t kWriteBusyNs = 1750000;
constexpr uint32_t kEraseBusyNs = 1000000;
constexpr uint32_t kAllBusyNs = 8000000;
constexpr uint16_t kErased = 0xFFFF;
constexpr size_t kWords = std::size(eeprom93c46_t{}.words);
constexpr size_t kFileBytes = 2 * kWords;

// Opcode bits 7-6 of the command; 00 picks a special command by address bits 5-4.
constexpr uint8_t kOpcodeCommand[4] = {0, EEPROM_CMD_WRITE, EEPROM_CMD_READ, EEPROM_CMD_ERASE};
constexpr uint8_t kSpecialCommand[4] = {EEPROM_CMD_EWDS, EEPROM_CMD_WRAL, EEPROM_CMD_ERAL,
                                        EEPROM_CMD_EWEN};

// An erase or write that ran leaves the chip busy until CS drops; a protected
// one leaves it idle.
void program(eeprom93c46_t* e, uint32_t busy_ns) {
    e->busy_ns = busy_ns;
    e->state = EEPROM_WAIT_CS_LOW;
}

void fill_words(eeprom93c46_t* e, uint16_t value) {
    for (uint16_t& w : e->words) w = value;
}

void decode_command(eeprom93c46_t* e) {
    const uint8_t opcode = (e->cmd_shift >> 6) & 3;
    e->address = e->cmd_shift & 0x3F;
    e->command = kOpcodeCommand[opcode];
    if (opcode == 0) {
        e->command = kSpecialCommand[(e->address >> 4) & 3];
        e->address = 0;
    }
    e->bits = 0;
    e->state = EEPROM_IDLE;
    switch (e->command) {
    case EEPROM_CMD_READ:
        e->data_shift = 0;
        e->state = EEPROM_READ;
        break;
    case EEPROM_CMD_WRITE:
    case EEPROM_CMD_WRAL:
        e->data_shift = 0;
        e->state = EEPROM_WRITE_DATA;
        break;
    case EEPROM_CMD_EWEN:
    case EEPROM_CMD_EWDS:
        e->write_enable = e->command == EEPROM_CMD_EWEN;
        break;
    case EEPROM_CMD_ERASE:
        if (!e->write_enable) break;
        e->words[e->address] = kErased;
        program(e, kEraseBusyNs);
        break;
    case EEPROM_CMD_ERAL:
        if (!e->write_enable) break;
        fill_words(e, kErased);
        program(e, kAllBusyNs);
        break;
    }
}

void finish_write(eeprom93c46_t* e) {
    const uint16_t value = e->data_shift & 0xFFFF;
    e->state = EEPROM_IDLE;
    if (!e->write_enable) return;
    if (e->command == EEPROM_CMD_WRITE) {
        e->words[e->address] = value;
        program(e, kWriteBusyNs);
    } else {
        // WRAL can only clear bits: the chip programs without erasing first.
        for (uint16_t& w : e->words) w &= value;
        program(e, kAllBusyNs);
    }
}

void clock_rise(eeprom93c46_t* e, uint32_t di) {
    switch (e->state) {
    case EEPROM_WAIT_START:
        if (di && e->busy_ns == 0) {
            e->bits = 0;
            e->cmd_shift = 0;
            e->state = EEPROM_COMMAND;
        }
        break;
    case EEPROM_COMMAND:
        e->cmd_shift = e->cmd_shift * 2 + di;
        if (++e->bits == 8) decode_command(e);
        break;
    case EEPROM_READ:
        e->data_shift = e->bits == 0 ? uint32_t(e->words[e->address]) << 16 : e->data_shift * 2 + 1;
        // A read lasts while CS stays high, so a program may clock it without end. After
        // 32 clocks DO shows 1s for good, and the count only tells the first clock from
        // the rest: it stops at its limit instead of overflowing.
        if (e->bits < INT32_MAX) ++e->bits;
        break;
    case EEPROM_WRITE_DATA:
        e->data_shift = e->data_shift * 2 + di;
        if (++e->bits == 16) finish_write(e);
        break;
    default:
        break;
    }
}

}  // namespace

void vq_eeprom_init(eeprom93c46_t* e) {
    *e = {};
    fill_words(e, kErased);
}

void vq_eeprom_write_pins(eeprom93c46_t* e, uint8_t byte) {
    const uint8_t changed = e->pins ^ byte;
    e->pins = byte & (EEPROM_PIN_CS | EEPROM_PIN_CLK | EEPROM_PIN_DI);
    // A CS edge only starts or ends a transaction, whatever CLK did with it.
    if (changed & EEPROM_PIN_CS) {
        e->state = (byte & EEPROM_PIN_CS) ? EEPROM_WAIT_START : EEPROM_IDLE;
        return;
    }
    if ((changed & EEPROM_PIN_CLK) && (byte & EEPROM_PIN_CLK))
        clock_rise(e, (byte & EEPROM_PIN_DI) ? 1 : 0);
}

int tq_eeprom_do(const eeprom93c46_t* e) {
    switch (e->state) {
    case EEPROM_WAIT_START:
        return e->busy_ns == 0;
    case EEPROM_READ:
        return e->data_shift >> 31;
    default:
        return 1;
    }
}

uint32_t tq_eeprom_advance(eeprom93c46_t* e, uint64_t nanoseconds) {
    e->busy_ns = nanoseconds >= e->busy_ns ? 0 : e->busy_ns - uint32_t(nanoseconds);
    return e->busy_ns;
}

int vq_eeprom_nv_load(eeprom93c46_t* e, const char* path) {
    // A FIFO or a device in its place would hang the start or feed it endless bytes.
    std::FILE* f = tq_open_regular(path, "rb");
    if (!f) return -1;
    uint8_t bytes[kFileBytes];
    const size_t got = std::fread(bytes, 1, kFileBytes, f);
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (got != kFileBytes) {
        errno = err;
        return -1;
    }
    for (size_t i = 0; i < kWords; ++i) e->words[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return 0;
}

int vq_eeprom_nv_save(const eeprom93c46_t* e, const char* path) {
    uint8_t bytes[kFileBytes];
    for (size_t i = 0; i < kWords; ++i) {
        bytes[2 * i] = e->words[i] & 0xFF;
        bytes[2 * i + 1] = e->words[i] >> 8;
    }
    return tq_replace_file(path, bytes, sizeof bytes);
}
