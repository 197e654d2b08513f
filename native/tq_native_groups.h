/*
 * Keeps one X-macro list of routine groups, which is expanded once per use so that the uses cannot
 * drift apart. Here it becomes the extern declarations of the groups; native/tq_native_table.cpp
 * expands it again into the array of group addresses that it merges into the program's table.
 */
#pragma once
// The routine groups that make up the program's native table, one line each:
// a group defines `extern const tq_native_group_t <name>` beside its routines
// and is named here. Order does not matter; the rows are merged and sorted.
#include "native/tq_native_table.h"

// X receives a bare group name, so each user decides what an entry turns into. A group's rows
// reach the merged table only through its entry here; an entry given twice would bring the same
// rows twice, and the build refuses a repeated address. The block comment at the end gives the
// last entry's backslash a harmless line to join.
#define TQ_NATIVE_GROUPS(X) \
    X(tq_rows_runtime) \
    X(tq_rows_input) \
    X(tq_rows_rng) \
    X(tq_rows_soundque) \
    X(tq_rows_palette) \
    X(tq_rows_kernel) \
    X(tq_rows_tasks) \
    X(tq_rows_obj_pool) \
    X(tq_rows_gfx) \
    X(tq_rows_sprite) \
    X(tq_rows_sound_cmd) \
    X(tq_rows_obj_shared) \
    X(tq_rows_collision) \
    X(tq_rows_obj_anim) \
    X(tq_rows_line_attr) \
    X(tq_rows_linefx) \
    X(tq_rows_bg_palette) \
    X(tq_rows_bg_dispatch) \
    X(tq_rows_fn_0C640A) \
    X(tq_rows_stage_timeline) \
    X(tq_rows_fn_13CB3A) \
    X(tq_rows_fn_13DE08) \
    X(tq_rows_obj_13EF62) \
    X(tq_rows_fn_13F436) \
    X(tq_rows_fn_19F270) \
    X(tq_rows_coins) \
    X(tq_rows_settings) \
    X(tq_rows_boot) \
    X(tq_rows_ramtest) \
    X(tq_rows_task0) \
    X(tq_rows_wave_formations) \
    X(tq_rows_fn_0CEFF8) \
    X(tq_rows_obj_0CCBC0) \
    X(tq_rows_obj_0CDDA6) \
    X(tq_rows_fn_0CC2DE) \
    X(tq_rows_obj_0D901A) \
    X(tq_rows_obj_0DC076) \
    X(tq_rows_obj_0DBDA2) \
    X(tq_rows_floor_wave) \
    X(tq_rows_bg_middle) \
    X(tq_rows_rising_floor) \
    X(tq_rows_obj_13E4EE) \
    X(tq_rows_obj_13E9E8) \
    X(tq_rows_obj_11800C) \
    X(tq_rows_obj_0CABAC) \
    X(tq_rows_obj_0C9D7E) \
    X(tq_rows_obj_0CC11C) \
    X(tq_rows_fn_13F25C) \
    X(tq_rows_obj_0DC8BE) \
    X(tq_rows_obj_0DD314) \
    X(tq_rows_obj_0DDAE0) \
    X(tq_rows_obj_0E0266) \
    X(tq_rows_obj_0E04CC) \
    X(tq_rows_player_shot) \
    X(tq_rows_obj_117B44) \
    X(tq_rows_swarm_launchers) \
    X(tq_rows_formation_attackers) \
    X(tq_rows_enemy_bullet) \
    X(tq_rows_obj_0CBC78) \
    X(tq_rows_obj_0CAEBA) \
    X(tq_rows_obj_0E1BAE) \
    X(tq_rows_obj_0E35BE) \
    X(tq_rows_obj_0E4B02) \
    X(tq_rows_obj_0F28EA) \
    X(tq_rows_obj_0F302E) \
    X(tq_rows_obj_0F34F6) \
    X(tq_rows_obj_0CD504) \
    X(tq_rows_obj_0CE9FC) \
    X(tq_rows_fn_0CEEF0) \
    X(tq_rows_obj_0D936A) \
    X(tq_rows_fn_0D9622) \
    X(tq_rows_obj_0DA64C) \
    X(tq_rows_fn_0C061E) \
    X(tq_rows_fn_0C2DF2) \
    X(tq_rows_obj_0C7DBA) \
    X(tq_rows_obj_11967A) \
    X(tq_rows_fn_11A312) \
    X(tq_rows_obj_11A87E) \
    X(tq_rows_obj_0BC07E) \
    X(tq_rows_obj_0BD3A4) \
    X(tq_rows_obj_0BB5C2) \
    X(tq_rows_obj_0BB692) \
    /* one line a group, each ending in a backslash */

#define TQ_NATIVE_GROUP_DECLARE(name) extern const tq_native_group_t name;
// tq_rows_runtime, for example, becomes `extern const tq_native_group_t tq_rows_runtime;`. The
// helper macro is dropped straight after, as it has no use beyond this expansion.
TQ_NATIVE_GROUPS(TQ_NATIVE_GROUP_DECLARE)
#undef TQ_NATIVE_GROUP_DECLARE
