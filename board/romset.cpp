#include "board/romset.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/tq_file.h"

namespace {

constexpr uint32_t kCrc[] = {TQ_ROM_CRC_VALUES};
static_assert(sizeof(kCrc) / sizeof(kCrc[0]) == TQ_ROM_COUNT, "TQ_ROM_CRCS needs 14 values");

}  // namespace

const uint64_t tq_region_size[VQ_REGION_COUNT] = {
    0x200000,  // 0 main program
    0x400000,  // 1 sprite pixels, low four bits
    0x200000,  // 2 sprite pixels, bits 4-5
    0x400000,  // 3 tile pixels, low four planes
    0x200000,  // 4 tile pixels, planes 4-5
    0x180000,  // 5 sound program at 0x100000
    0x800000,  // 6 samples on even bytes
};

const rom_interleave_t tq_rom_interleave[4] = {
    {1, 1},  // plain copy
    {1, 2},  // every second byte
    {1, 4},  // every fourth byte
    {2, 4},  // 16-bit words every four bytes
};

const rom_entry_t ROMS[TQ_ROM_COUNT] = {
    {kCrc[0], "m54-12", 0, 2, 0, 0x80000},
    {kCrc[1], "m54-11", 0, 2, 1, 0x80000},
    {kCrc[2], "m54-10", 0, 2, 2, 0x80000},
    {kCrc[3], "m54-16", 0, 2, 3, 0x80000},
    {kCrc[4], "m54-03", 1, 1, 0, 0x200000},
    {kCrc[5], "m54-04", 1, 1, 1, 0x200000},
    {kCrc[6], "m54-05", 2, 0, 0, 0x200000},
    {kCrc[7], "m54-06", 3, 3, 0, 0x200000},
    {kCrc[8], "m54-17", 3, 3, 2, 0x200000},
    {kCrc[9], "m54-08", 4, 0, 0, 0x200000},
    {kCrc[10], "m54-13", 5, 1, 0x100000, 0x40000},
    {kCrc[11], "m54-14", 5, 1, 0x100001, 0x40000},
    {kCrc[12], "m54-01", 6, 1, 0, 0x200000},
    {kCrc[13], "m54-02", 6, 1, 0x400000, 0x200000},
};

namespace {

struct Message {
    char* buf;
    size_t size;

    __attribute__((format(printf, 2, 3))) void set(const char* fmt, ...) const {
        if (!buf || !size) return;
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, size, fmt, ap);
        va_end(ap);
    }
};

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Opens the archive for reading; null, with the reason in words, when it cannot be. A
// FIFO or a device is refused before libzip reads it, as reading one could wait forever.
ZipPtr open_zip(const char* path, std::string* why) {
    struct stat st;
    if (path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = tq_file_strerror(S_ISDIR(st.st_mode) ? EISDIR : TQ_ENOTREG);
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = path ? zip_source_file_create(path, 0, -1, &error) : nullptr;
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!za) {
        if (source) zip_source_free(source);
        if (!path) zip_error_set(&error, ZIP_ER_INVAL, 0);
        *why = zip_error_strerror(&error);
    }
    zip_error_fini(&error);
    return ZipPtr(za);
}

// A directory can carry any CRC field; it is known by its trailing slash or by
// the DOS directory attribute, whichever the archiver wrote.
bool is_directory(zip_t* za, zip_uint64_t index, const zip_stat_t& st) {
    if (st.valid & ZIP_STAT_NAME) {
        const size_t len = std::strlen(st.name);
        if (len > 0 && st.name[len - 1] == '/') return true;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    return zip_file_get_external_attributes(za, index, 0, &opsys, &attr) == 0 && (attr & 0x10);
}

// First member, in archive order, that is a file with the wanted directory CRC.
bool find_member(zip_t* za, uint32_t crc, zip_uint64_t* index, zip_stat_t* st) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_init(st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, st) != 0) continue;
        if (!(st->valid & ZIP_STAT_CRC) || st->crc != crc) continue;
        if (is_directory(za, static_cast<zip_uint64_t>(i), *st)) continue;
        *index = static_cast<zip_uint64_t>(i);
        return true;
    }
    return false;
}

enum class Read { ok, failed, bad_crc };

// Reads exactly len bytes and confirms the member ends there; reading to the end
// is also what makes libzip check the data against its CRC. `why` receives, for a
// member that cannot be read, the reason in words.
Read read_exact(zip_t* za, zip_uint64_t index, uint8_t* dst, uint64_t len, std::string* why) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) {
        *why = zip_strerror(za);
        return Read::failed;
    }
    uint64_t got = 0;
    zip_int64_t n = 0;
    while (got < len) {
        n = zip_fread(f, dst + got, len - got);
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
    }
    uint8_t extra = 0;
    const bool ok = got == len && (n = zip_fread(f, &extra, 1)) == 0;
    const int error = zip_error_code_zip(zip_file_get_error(f));
    // Data that stops short of its size fails the archive's CRC and size checks at its
    // end as well; what the user has to hear is that it stops short.
    const bool short_data = got < len && (n == 0 || error == ZIP_ER_CRC || error == ZIP_ER_INCONS);
    const bool bad_crc = error == ZIP_ER_CRC && !short_data;
    if (short_data) *why = "its data ends after " + std::to_string(got) + " bytes";
    else if (n < 0) *why = zip_error_strerror(zip_file_get_error(f));
    else if (!ok) *why = "its data runs past its size";
    const int closed = zip_fclose(f);
    if (closed == 0 && ok) return Read::ok;
    if (why->empty()) *why = zip_error_strerror(zip_get_error(za));
    return bad_crc ? Read::bad_crc : Read::failed;
}

void place(const rom_entry_t& row, const uint8_t* src, vq_region_t* regions) {
    const rom_interleave_t il = tq_rom_interleave[row.mode];
    uint8_t* dst = regions[row.region].data + row.offset;
    if (il.chunk == il.stride) {
        std::memcpy(dst, src, row.length);
        return;
    }
    for (uint64_t j = 0; j < row.length / il.chunk; ++j)
        std::memcpy(dst + j * il.stride, src + j * il.chunk, il.chunk);
}

bool allocate_regions(vq_region_t* regions) {
    for (int r = 0; r < VQ_REGION_COUNT; ++r) {
        regions[r].data = static_cast<uint8_t*>(std::calloc(tq_region_size[r], 1));
        if (!regions[r].data) return false;
        regions[r].size = tq_region_size[r];
    }
    return true;
}

// Finds every row's member. False, with every row that has none named in one message,
// when any is missing: the user learns of them all at once.
bool find_members(zip_t* za, zip_uint64_t index[TQ_ROM_COUNT], zip_stat_t st[TQ_ROM_COUNT], const Message& msg) {
    std::string missing;
    int count = 0;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        if (find_member(za, ROMS[i].crc, &index[i], &st[i])) continue;
        char one[64];
        std::snprintf(one, sizeof one, "%s%s (CRC %08x)", count ? ", " : "", ROMS[i].name, ROMS[i].crc);
        missing += one;
        ++count;
    }
    if (count) msg.set("missing ROM%s %s", count > 1 ? "s" : "", missing.c_str());
    return count == 0;
}

bool load_row(zip_t* za, const rom_entry_t& row, zip_uint64_t index, const zip_stat_t& st, vq_region_t* regions,
              const Message& msg) {
    // The declared size is checked before anything is allocated, so an archive
    // cannot make the loader reserve whatever it claims.
    const uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (declared != row.length) {
        msg.set("bad size or extract failure for %s (%llu bytes)", row.name,
                static_cast<unsigned long long>(declared));
        return false;
    }
    Buffer data(static_cast<uint8_t*>(std::malloc(row.length)));
    std::string why = data ? "" : std::strerror(ENOMEM);
    const Read read = data ? read_exact(za, index, data.get(), row.length, &why) : Read::failed;
    if (read == Read::bad_crc) {
        msg.set("CRC mismatch for %s: its data does not match its CRC %08x", row.name, row.crc);
        return false;
    }
    // It has the size it needs: what failed is its data.
    if (read != Read::ok) {
        msg.set("cannot read the data of %s (%llu bytes): %s", row.name, static_cast<unsigned long long>(row.length),
                why.c_str());
        return false;
    }
    place(row, data.get(), regions);
    return true;
}

}  // namespace

int tq_romset_load(vq_region_t regions[VQ_REGION_COUNT], const char* zip_path, char* err,
                   size_t err_size) {
    const Message msg{err, err_size};
    if (err && err_size) err[0] = '\0';
    for (int r = 0; r < VQ_REGION_COUNT; ++r) regions[r] = {};

    std::string why;
    ZipPtr za = open_zip(zip_path, &why);
    if (!za) {
        msg.set("cannot open zip '%s' (%s)", zip_path ? zip_path : "", why.c_str());
        return -1;
    }
    zip_uint64_t index[TQ_ROM_COUNT];
    zip_stat_t st[TQ_ROM_COUNT];
    bool ok = find_members(za.get(), index, st, msg) && allocate_regions(regions);
    for (int i = 0; ok && i < TQ_ROM_COUNT; ++i) ok = load_row(za.get(), ROMS[i], index[i], st[i], regions, msg);
    if (!ok) {
        tq_romset_free(regions);
        return -1;
    }
    return 0;
}

void tq_romset_free(vq_region_t regions[VQ_REGION_COUNT]) {
    for (int r = 0; r < VQ_REGION_COUNT; ++r) {
        std::free(regions[r].data);
        regions[r] = {};
    }
}

bool tq_zip_members(const char* zip_path, std::vector<tq_zip_member_t>* out) {
    out->clear();
    std::string why;
    ZipPtr za = open_zip(zip_path, &why);
    if (!za) return false;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || (st.valid & kNeeded) != kNeeded) continue;
        if (is_directory(za.get(), index, st)) continue;
        out->push_back({st.name, st.size, st.crc});
    }
    return true;
}
