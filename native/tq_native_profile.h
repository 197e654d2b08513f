#pragma once
// The profile the program carries: which rows of the native table run natively
// by default and what each successful call of them costs in main-CPU cycles.
// One row per line, "ADDRESS\tclean|dirty\tCYCLES\n", sorted by address, no
// header. Loaded with vq_native_profile_load_string when native mode runs
// without verify and without a profile file.
extern const char tq_native_profile_text[];
