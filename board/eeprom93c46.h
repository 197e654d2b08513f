#pragma once
// 93C46 serial EEPROM in its 64 x 16-bit organisation, driven by the game
// through three pins (CS, CLK, DI) and read back through DO.
#include <cstdint>

struct eeprom93c46_t {
    uint16_t words[64];
    uint8_t state;         // eeprom_state
    uint8_t pins;          // last pin byte AND 0x1C
    uint8_t write_enable;  // set by EWEN, cleared by EWDS
    uint8_t command;       // eeprom_command of the decoded command
    uint8_t address;       // word address of the decoded command
    int32_t bits;          // bits shifted in the current phase (a read stops at INT32_MAX)
    uint32_t cmd_shift;
    uint32_t data_shift;   // write data in, read data out (bit 31 is DO)
    uint32_t busy_ns;      // programming time left after an erase or write
};

enum eeprom_state : uint8_t {
    EEPROM_IDLE = 0,
    EEPROM_WAIT_START = 1,
    EEPROM_COMMAND = 2,
    EEPROM_READ = 3,
    EEPROM_WRITE_DATA = 4,
    EEPROM_WAIT_CS_LOW = 5,
};

enum eeprom_command : uint8_t {
    EEPROM_CMD_READ = 1,
    EEPROM_CMD_WRITE = 2,
    EEPROM_CMD_ERASE = 3,
    EEPROM_CMD_EWDS = 4,
    EEPROM_CMD_EWEN = 5,
    EEPROM_CMD_WRAL = 6,
    EEPROM_CMD_ERAL = 7,
};

// Pin bits of the byte the board writes to the EEPROM port.
constexpr uint8_t EEPROM_PIN_DI = 0x04;
constexpr uint8_t EEPROM_PIN_CLK = 0x08;
constexpr uint8_t EEPROM_PIN_CS = 0x10;

// All words 0xFFFF; idle, write-protected, not busy.
void vq_eeprom_init(eeprom93c46_t* e);
// One write of the pin byte (bit 4 CS, bit 3 CLK, bit 2 DI).
void vq_eeprom_write_pins(eeprom93c46_t* e, uint8_t byte);
// The DO level, 0 or 1.
int tq_eeprom_do(const eeprom93c46_t* e);
// Lets emulated time pass; returns the busy time left.
uint32_t tq_eeprom_advance(eeprom93c46_t* e, uint64_t nanoseconds);

// eeprom.nv: the 64 words in address order, each low byte first. Load uses the
// first 128 bytes and changes only the words; 0, or -1 (words untouched) when the
// file cannot be read, with errno telling why (TQ_ENOTREG for a FIFO or device in
// its place), or is shorter, with errno 0. Save replaces the file as tq_replace_file
// does; 0, or -1 with errno set and the old file left as it was.
int vq_eeprom_nv_load(eeprom93c46_t* e, const char* path);
int vq_eeprom_nv_save(const eeprom93c46_t* e, const char* path);
