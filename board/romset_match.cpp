/*
 * Checks a zip's directory records against ROMS in two independent ways, by CRC and by name with
 * length, without reading member data.
 */
#include "board/romset_match.h"

#include <strings.h>

#include <string_view>

namespace {

bool named_after(std::string_view member, const char* row_name) {
    const size_t slash = member.rfind('/');
    if (slash != std::string_view::npos) member.remove_prefix(slash + 1);
    const std::string_view row(row_name);
    if (member.size() < row.size() || strncasecmp(member.data(), row.data(), row.size()) != 0)
        return false;
    // The length check above keeps this index in range. For "m54-12", "m54-12.bin" passes but
    // "m54-120.bin" fails on its '0'.
    return member.size() == row.size() || member[row.size()] == '.';
}

}  // namespace

bool tq_romset_recognised(const std::vector<tq_zip_member_t>& members) {
    for (const rom_entry_t& row : ROMS) {
        const tq_zip_member_t* first = nullptr;
        for (const tq_zip_member_t& m : members)
            if (m.crc == row.crc) {
                first = &m;
                break;
            }
        // A later duplicate with the right length doesn't help, because the loader's find_member
        // also stops at the first CRC match.
        if (!first || first->size != row.length) return false;
    }
    return true;
}

bool tq_romset_match_names(const std::vector<tq_zip_member_t>& members,
                           tq_row_match_t out[TQ_ROM_COUNT]) {
    bool all = true;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        tq_row_match_t& r = out[i];
        r = {TQ_ROW_MISSING, 0, 0};
        for (const tq_zip_member_t& m : members) {
            if (!named_after(m.name, ROMS[i].name)) continue;
            if (m.size == ROMS[i].length) {
                r = {TQ_ROW_FOUND, m.crc, m.size};
                break;
            }
            // Keeps the first wrong length but scans on, since a later member may still fit.
            if (r.state == TQ_ROW_MISSING) r = {TQ_ROW_WRONG_SIZE, 0, m.size};
        }
        all = all && r.state == TQ_ROW_FOUND;
    }
    return all;
}
