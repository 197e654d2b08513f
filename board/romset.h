#pragma once
// ROM set loader: finds the fourteen members of the user's ROM set zip by the
// CRC-32 in the archive's directory and places them, interleaved as the board
// wires its ROMs, into the seven ROM regions of the machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int VQ_REGION_COUNT = 7;
// The regions the board and the sound module read directly.
constexpr int VQ_REGION_PROGRAM = 0;
constexpr int VQ_REGION_SOUND_PROGRAM = 5;
constexpr int VQ_REGION_SAMPLES = 6;
constexpr int TQ_ROM_COUNT = 14;

// One ROM region of the machine record; data is null and size 0 when not loaded.
struct vq_region_t {
    uint8_t* data;
    uint64_t size;
};

// One member of the ROM set and where it goes.
struct rom_entry_t {
    uint32_t crc;      // expected CRC-32, the member's only identity
    const char* name;  // used in messages only
    int32_t region;
    int32_t mode;      // interleave mode, index into tq_rom_interleave
    uint64_t offset;   // into the region
    uint64_t length;   // exact member length in bytes
};

// How a mode spreads a member over its region: the member's bytes in chunks of
// `chunk` bytes, chunk j landing at offset + j * stride.
struct rom_interleave_t {
    uint32_t chunk;
    uint32_t stride;
};

extern const uint64_t tq_region_size[VQ_REGION_COUNT];
extern const rom_interleave_t tq_rom_interleave[4];
// Rows in load order. The CRCs come from the TQ_ROM_CRCS build setting.
extern const rom_entry_t ROMS[TQ_ROM_COUNT];

// Loads the ROM set at zip_path into regions (the machine's region array, zeroed
// or already freed). 0 when all fourteen members were placed; -1 otherwise, with
// every region freed and zeroed and, when err and err_size are non-zero, a
// one-line message in err: every member that is missing, or else the first whose
// size is wrong or whose data cannot be read. Naming all fourteen as missing takes
// 334 bytes, the NUL included.
int tq_romset_load(vq_region_t regions[VQ_REGION_COUNT], const char* zip_path, char* err,
                   size_t err_size);

// Frees the regions and zeroes their descriptors.
void tq_romset_free(vq_region_t regions[VQ_REGION_COUNT]);

// A file member of a zip as the archive's directory records it.
struct tq_zip_member_t {
    std::string name;  // full name inside the archive, folders included
    uint64_t size;     // uncompressed
    uint32_t crc;
};

// The file members of the zip at zip_path in archive order, leaving out what the
// loader leaves out (directories, entries without a CRC or size). False when the
// archive cannot be opened.
bool tq_zip_members(const char* zip_path, std::vector<tq_zip_member_t>* out);
