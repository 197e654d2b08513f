#pragma once
// The EEPROM image: operator settings and high scores kept in the board's
// serial EEPROM and worked on as a 128-byte image in work RAM, with the
// game's own bit-banged driver, block checksums, validation, ROM defaults,
// the unpacking of the settings and the live high-score table.
#include <cstdint>

#include "game/core/hw.h"
#include "native/tq_native_rows.h"
#include "native/vqmem_shim.h"

inline constexpr uint32_t RAM_EEP_SR = 0x406C50;      // u16: SR when a command began
inline constexpr uint32_t RAM_EEP_SHADOW = 0x406C52;  // u8: the port byte last written
inline constexpr uint32_t RAM_SETTINGS = 0x406C54;    // 32-byte settings block
inline constexpr uint32_t RAM_HISCORE_IMAGE = 0x406C74;  // 96-byte high-score block
inline constexpr uint32_t RAM_HISCORES = 0x406CD4;       // the live table
inline constexpr uint32_t SETTINGS_BYTES = 32;
inline constexpr uint32_t HISCORE_BLOCK_BYTES = 96;
inline constexpr uint32_t HISCORE_ENTRY_BYTES = 60;  // five 12-byte entries
inline constexpr uint32_t EEP_WORDS = 64;

// Offsets in the settings block.
enum : uint32_t {
    SET_IDENT = 0,  // 5 bytes
    SET_REGION = 5,
    SET_MAGIC = 6,  // u32
    SET_WORD_A = 10,
    SET_COIN_A = 12,
    SET_COIN_B = 13,
    SET_BYTE_14 = 14,
    SET_VERSION = 18,  // u16
    SET_NIBBLES = 20,  // 4 bytes
    SET_WORD_B = 24,
    SET_CHECKSUM = 30,
};
inline constexpr uint32_t SETTINGS_MAGIC = 100170;
inline constexpr uint32_t HISCORE_SPARE_WORDS = 60;  // offset of the seventeen words
inline constexpr uint32_t HISCORE_SPARE_COUNT = 17;

// Game ROM tables.
inline constexpr uint32_t ROM_SETTINGS_DEFAULTS = 0x1A1BD8;  // mirrors the block
inline constexpr uint32_t ROM_HISCORE_DEFAULTS = 0x1A1BF8;
inline constexpr uint32_t ROM_VERSION = 0x1A1C34;
inline constexpr uint32_t ROM_EEP_FAIL_TEXT = 0x1A1C36;
inline constexpr uint32_t ROM_REGION_BYTE = 0x1FFFFF;

// Game variables the settings unpack into (ram_cfg).
inline constexpr uint32_t RAM_CFG = 0x402237;            // coin slot A and B settings first
inline constexpr uint32_t RAM_ONE_PLAYER = 0x40223A;     // u8 non-zero: player 2's start is not taken nor its record run
inline constexpr uint32_t RAM_ATTRACT_MUTE = 0x40223B;   // u8 the sound mute byte during attract
inline constexpr uint32_t RAM_DIFFICULTY = 0x40223C;     // u8
inline constexpr uint32_t RAM_RANDOM_START = 0x40223D;   // u8 random start enable
inline constexpr uint32_t RAM_CONTINUE_TEXT = 0x40223E;  // u8 zero: the panel shows no continue text
inline constexpr uint32_t RAM_FREE_PLAY = 0x40223F;      // u8
inline constexpr uint32_t RAM_VOLUME = 0x402240;         // u16 master volume, 0-63
inline constexpr uint32_t RAM_START_LIVES = 0x409D3A;
inline constexpr uint32_t RAM_START_BOMBS = 0x409D3C;
inline constexpr uint32_t RAM_DERIVED = 0x40888C;  // seven u16
inline constexpr uint32_t DERIVED_COUNT = 7;

// EEPROM lines.
inline constexpr uint32_t HW_EEP_DO = 0x4A0001;
inline constexpr uint32_t EEP_READY_POLLS = 10000;
inline constexpr uint32_t EEP_PIN_NS = 1000;
inline constexpr uint32_t EEP_WRITE_FAILED = 255;

// Whether the EEPROM driver can run in this native call: the chip is present
// and the ports reach it (a verified run holds port writes back, so the chip
// could not answer). The routines that reach the driver decline otherwise.
inline bool eeprom_reachable(native_ctx_t* c) { return c->eeprom && !vq_native_io_held(c); }

int Fn_00466E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0046C0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004762(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004BD2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004C12(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004C42(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004C78(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004D06(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004E46(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004E84(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004F58(native_ctx_t* ctx, native_regs_t* regs);
int Fn_005030(native_ctx_t* ctx, native_regs_t* regs);
int Fn_005080(native_ctx_t* ctx, native_regs_t* regs);
int Fn_00509A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0050DC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_settings;
