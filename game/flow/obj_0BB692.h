#pragma once
// Timed sprite objects of the cinematic sequences: start states that take a
// position, frame or animation list from ROM, tick states that draw, move,
// blink or animate for their life, two delayed spawners and the closing grid
// corner. Object states, entered with the object record.
#include <cstdint>

#include "native/tq_native_rows.h"

#define TQ_CINEMATIC_TIMED_STATES(X)                                                                              \
    X(BB692) X(BB746) X(BB83E) X(BBAE4) X(BBB18) X(BBBE0) X(BBBF4) X(BBCDA) X(BBD00) X(BBD24) X(BBD4A) X(BBD6E)  \
    X(BBD94) X(BBDE0) X(BBE06) X(BBE2A) X(BBE50) X(BBE9A) X(BBEC0) X(BBFE8) X(BC008) X(BC03C) X(BC064) X(BC3DE) \
    X(BC3EC) X(BC3FA) X(BC404) X(BC40E) X(BC418) X(BC422) X(BC4A8) X(BCFF4) X(C2BBE) X(C2C02) X(C2C22)

#define TQ_DECLARE_TIMED_STATE(a) int Obj_##a##_Tick(native_ctx_t* ctx, uint32_t obj);
TQ_CINEMATIC_TIMED_STATES(TQ_DECLARE_TIMED_STATE)
#undef TQ_DECLARE_TIMED_STATE

extern const tq_native_group_t tq_rows_obj_0BB692;
