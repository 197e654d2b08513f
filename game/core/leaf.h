#pragma once
// Small register routines of the game program without a frame of their own,
// each returning to its caller like RTS. Those that return int give 0 when
// done and -1 when they decline.
#include <cstdint>

#include "native/vq_native.h"

void Leaf_0C660A(native_ctx_t* c, native_regs_t* r);
void Leaf_0CEC40(native_ctx_t* c);
void Leaf_13CAAE(native_ctx_t* c, native_regs_t* r);
void Leaf_13E994(native_ctx_t* c, native_regs_t* r);
void Leaf_13E9B0(native_ctx_t* c, native_regs_t* r);
// Run-list fill; declines on a list that would write more than a layer holds.
int Leaf_16A2F6(native_ctx_t* c, native_regs_t* r);
void Leaf_16AB58(native_ctx_t* c, native_regs_t* r);
void Leaf_16AB5C(native_ctx_t* c, native_regs_t* r);
void Leaf_16AB62(native_ctx_t* c);
void Leaf_16AB6A(native_ctx_t* c);
void Leaf_1766B6(native_ctx_t* c, native_regs_t* r);
void Leaf_1766BE(native_ctx_t* c, native_regs_t* r);
// Bit 13 of the words from index D7 down to D6; they decline when D6 is
// -32768, where the 68k loop never ends.
int Leaf_1766DA(native_ctx_t* c, native_regs_t* r);
int Leaf_1766EE(native_ctx_t* c, native_regs_t* r);
