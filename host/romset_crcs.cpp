// Sets a build up for the user's ROM set; scripts/run.sh calls it with the zip the
// program is about to load:   tq_romset_crcs ZIP
//   - nothing on stdout, exit 0: this build recognises the set, or the zip cannot be
//     opened (the program reports that itself);
//   - the fourteen CRC-32 values as TQ_ROM_CRCS takes them, exit 0: every member was
//     found by name and length, and the build needs their CRCs;
//   - exit 1: members are missing or have the wrong length, listed on stderr.
#include <cstdio>
#include <vector>

#include "board/romset_match.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ZIP\n", argv[0]);
    return 2;
  }
  std::vector<tq_zip_member_t> members;
  if (!tq_zip_members(argv[1], &members) || tq_romset_recognised(members)) return 0;

  tq_row_match_t rows[TQ_ROM_COUNT];
  if (!tq_romset_match_names(members, rows)) {
    std::fprintf(stderr,
                 "romset: %s is not a ROM set this build knows, and members are missing "
                 "or have the wrong size:\n",
                 argv[1]);
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
      const auto expected = static_cast<unsigned long long>(ROMS[i].length);
      if (rows[i].state == TQ_ROW_MISSING)
        std::fprintf(stderr, "romset: %s (%llu bytes) missing\n", ROMS[i].name, expected);
      else if (rows[i].state == TQ_ROW_WRONG_SIZE)
        std::fprintf(stderr, "romset: %s (%llu bytes) has %llu bytes\n", ROMS[i].name, expected,
                     static_cast<unsigned long long>(rows[i].size));
    }
    return 1;
  }
  for (int i = 0; i < TQ_ROM_COUNT; ++i)
    std::printf("%s0x%08x", i ? ";" : "", static_cast<unsigned>(rows[i].crc));
  std::printf("\n");
  return 0;
}
