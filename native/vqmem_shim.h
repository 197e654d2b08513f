#pragma once
// The memory accessors of translated code: the only way it reaches the emulated
// 68k address space. Addresses are 68k addresses, values big-endian; writes to
// the program ROM range (24-bit addresses below 0x200000) are dropped. The
// context argument is ignored; the accessors work on the machine given to
// vq_native_enable.
#include <cstdint>

#include "native/vq_native.h"

uint8_t rd8(native_ctx_t* ctx, uint32_t addr);
uint16_t rd16(native_ctx_t* ctx, uint32_t addr);
uint32_t rd32(native_ctx_t* ctx, uint32_t addr);
void wr8(native_ctx_t* ctx, uint32_t addr, uint8_t v);
void wr16(native_ctx_t* ctx, uint32_t addr, uint16_t v);
void wr32(native_ctx_t* ctx, uint32_t addr, uint32_t v);
// Lets EEPROM time pass; returns the busy time left (1 while I/O is held back).
int vq_eeprom_advance(native_ctx_t* ctx, uint32_t nanoseconds);

uint8_t tq_nb_rd8(uint32_t addr);
uint16_t tq_nb_rd16(uint32_t addr);
uint32_t tq_nb_rd32(uint32_t addr);
void tq_nb_wr8(uint32_t addr, uint8_t v);
void tq_nb_wr16(uint32_t addr, uint16_t v);
void tq_nb_wr32(uint32_t addr, uint32_t v);
int tq_nb_eeprom_advance(uint32_t nanoseconds);
