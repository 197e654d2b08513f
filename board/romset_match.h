#pragma once
// Setting a build up for the user's own ROM set. The loader knows members only by
// the CRC-32 values the build was given; a set the build does not know yet is read
// by its members' names and lengths instead, and their CRCs become the build's.
#include "board/romset.h"

#include <vector>

enum tq_row_state_t { TQ_ROW_FOUND, TQ_ROW_MISSING, TQ_ROW_WRONG_SIZE };

// What a zip's directory offers for one row of ROMS.
struct tq_row_match_t {
    tq_row_state_t state;
    uint32_t crc;   // TQ_ROW_FOUND: the member's CRC-32
    uint64_t size;  // TQ_ROW_WRONG_SIZE: the length of the member named after the row
};

// True when the loader takes these members as they stand: for every row, the first
// member carrying the row's CRC has the row's length.
bool tq_romset_recognised(const std::vector<tq_zip_member_t>& members);

// Finds each row's member by name and length. A member stands for a row when its
// name, without folders and ignoring case, is the row's name alone or followed by an
// extension ("m54-12.bin"); of several, the first with the row's length is taken.
// True when every row was found.
bool tq_romset_match_names(const std::vector<tq_zip_member_t>& members,
                           tq_row_match_t out[TQ_ROM_COUNT]);
