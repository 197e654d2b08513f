#include "board/romset.h"
#include "tests/fixtures/selftest/selftest_gen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tq_selftest::Bytes;

constexpr uint64_t kRegionSize[VQ_REGION_COUNT] = {0x200000, 0x400000, 0x200000, 0x400000,
                                                   0x200000, 0x180000, 0x800000};
constexpr int kRowM5408 = 9;

// Where byte k of a row lands, written out from the board's ROM wiring rather
// than from the loader's own table.
uint64_t wired_offset(const rom_entry_t& row, uint64_t k) {
    switch (row.mode) {
    case 0: return row.offset + k;
    case 1: return row.offset + 2 * k;
    case 2: return row.offset + 4 * k;
    default: return row.offset + 4 * (k / 2) + k % 2;
    }
}

// Fourteen members with the expected lengths and CRCs, each with its own
// pattern so a member in the wrong place or order shows.
const std::vector<Bytes>& members() {
    static const std::vector<Bytes> m = [] {
        std::vector<Bytes> out(TQ_ROM_COUNT);
        for (int i = 0; i < TQ_ROM_COUNT; ++i) {
            out[i].resize(ROMS[i].length);
            for (uint64_t k = 0; k < out[i].size(); ++k)
                out[i][k] = uint8_t(k * 131 + i * 29 + (k >> 11) + 1);
            tq_selftest::force_crc32(out[i], ROMS[i].crc);
        }
        return out;
    }();
    return m;
}

const std::vector<Bytes>& expected_regions() {
    static const std::vector<Bytes> r = [] {
        std::vector<Bytes> out(VQ_REGION_COUNT);
        for (int i = 0; i < VQ_REGION_COUNT; ++i) out[i].assign(kRegionSize[i], 0);
        for (int i = 0; i < TQ_ROM_COUNT; ++i)
            for (uint64_t k = 0; k < ROMS[i].length; ++k)
                out[ROMS[i].region][wired_offset(ROMS[i], k)] = members()[i][k];
        return out;
    }();
    return r;
}

// A zip written field by field (stored members), so a test can give a member
// any directory CRC, declared size or attributes.
struct Entry {
    std::string name;
    Bytes data;  // as stored in the archive: compressed when `method` says so
    uint32_t crc;
    uint32_t declared_size;
    uint32_t external_attr = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
};

Entry member_entry(int row, std::string name) {
    return {std::move(name), members()[row], ROMS[row].crc, uint32_t(ROMS[row].length)};
}

std::vector<Entry> full_set() {
    std::vector<Entry> e;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) e.push_back(member_entry(i, ROMS[i].name));
    return e;
}

void put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes zip_bytes(const std::vector<Entry>& entries) {
    Bytes out, dir;
    for (const Entry& e : entries) {
        const uint32_t at = uint32_t(out.size());
        const auto common = [&](Bytes& b) {
            put(b, 20, 2);     // version needed
            put(b, 0, 2);      // flags
            put(b, e.method, 2);
            put(b, 0, 2);      // time
            put(b, 0x21, 2);   // date 1980-01-01
            put(b, e.crc, 4);
            put(b, uint32_t(e.data.size()), 4);
            put(b, e.declared_size, 4);
            put(b, uint32_t(e.name.size()), 2);
            put(b, 0, 2);      // extra length
        };
        put(out, 0x04034b50, 4);
        common(out);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
        put(dir, 0x02014b50, 4);
        put(dir, 20, 2);       // made by (DOS attributes)
        common(dir);
        put(dir, 0, 2);        // comment length
        put(dir, 0, 2);        // disk
        put(dir, 0, 2);        // internal attributes
        put(dir, e.external_attr, 4);
        put(dir, at, 4);
        dir.insert(dir.end(), e.name.begin(), e.name.end());
    }
    const uint32_t dir_at = uint32_t(out.size());
    out.insert(out.end(), dir.begin(), dir.end());
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, uint32_t(entries.size()), 2);
    put(out, uint32_t(entries.size()), 2);
    put(out, uint32_t(dir.size()), 4);
    put(out, dir_at, 4);
    put(out, 0, 2);
    return out;
}

// A file in the temporary directory, removed again when the test is done with it.
struct TempFile {
    std::string path;

    TempFile(const std::string& tag, const Bytes& bytes)
        : path(::testing::TempDir() + "tq_romset_" + std::to_string(::getpid()) + "_" + tag) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~TempFile() { std::remove(path.c_str()); }
};

struct Load {
    vq_region_t regions[VQ_REGION_COUNT];
    char err[512];
    int rc;

    explicit Load(const std::string& path) {
        std::memset(regions, 0xA5, sizeof regions);  // the loader must not trust what it is given
        std::memset(err, 'x', sizeof err);
        rc = tq_romset_load(regions, path.c_str(), err, sizeof err);
    }
    ~Load() { tq_romset_free(regions); }

    bool all_freed() const {
        for (const vq_region_t& r : regions)
            if (r.data || r.size) return false;
        return true;
    }
};

void expect_regions(const Load& l, const std::vector<Bytes>& want) {
    for (int i = 0; i < VQ_REGION_COUNT; ++i) {
        ASSERT_EQ(l.regions[i].size, kRegionSize[i]) << "region " << i;
        ASSERT_NE(l.regions[i].data, nullptr) << "region " << i;
        EXPECT_EQ(0, std::memcmp(l.regions[i].data, want[i].data(), want[i].size())) << "region " << i;
    }
}

std::string msg(const char* fmt, const char* name, unsigned long long v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, name, v);
    return buf;
}

// The tests below build their members from the loader's own table; this pins that table
// to the board's ROM wiring, written out here.
TEST(Romset, TableFollowsTheBoardsWiring) {
    const struct {
        const char* name;
        int32_t region, mode;
        uint64_t offset, length;
    } wiring[TQ_ROM_COUNT] = {
        {"m54-12", 0, 2, 0, 0x80000},         {"m54-11", 0, 2, 1, 0x80000},
        {"m54-10", 0, 2, 2, 0x80000},         {"m54-16", 0, 2, 3, 0x80000},
        {"m54-03", 1, 1, 0, 0x200000},        {"m54-04", 1, 1, 1, 0x200000},
        {"m54-05", 2, 0, 0, 0x200000},        {"m54-06", 3, 3, 0, 0x200000},
        {"m54-17", 3, 3, 2, 0x200000},        {"m54-08", 4, 0, 0, 0x200000},
        {"m54-13", 5, 1, 0x100000, 0x40000},  {"m54-14", 5, 1, 0x100001, 0x40000},
        {"m54-01", 6, 1, 0, 0x200000},        {"m54-02", 6, 1, 0x400000, 0x200000},
    };
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(ROMS[i].name, wiring[i].name);
        EXPECT_EQ(ROMS[i].region, wiring[i].region);
        EXPECT_EQ(ROMS[i].mode, wiring[i].mode);
        EXPECT_EQ(ROMS[i].offset, wiring[i].offset);
        EXPECT_EQ(ROMS[i].length, wiring[i].length);
    }
    for (int r = 0; r < VQ_REGION_COUNT; ++r) EXPECT_EQ(tq_region_size[r], kRegionSize[r]) << r;
}

TEST(Romset, FindsMembersByCrcWhateverTheirNamesOrderOrCompany) {
    const Bytes unrelated(1000, 0x42);
    const struct {
        const char* what;
        std::function<std::vector<Entry>()> entries;
    } cases[] = {
        {"table order", full_set},
        {"reversed, renamed", [] {
             std::vector<Entry> e;
             for (int i = TQ_ROM_COUNT - 1; i >= 0; --i)
                 e.push_back(member_entry(i, "roms/part" + std::to_string(i * 7 % 5) + "_" +
                                                 std::to_string(i) + ".bin"));
             return e;
         }},
        {"extra members around", [&] {
             std::vector<Entry> e = full_set();
             e.insert(e.begin() + 5, Entry{"readme.txt", unrelated, 0x12345678, 1000});
             e.insert(e.begin(), Entry{"m54-12", unrelated, tq_selftest::crc32_of(unrelated.data(), 1000), 1000});
             e.push_back(Entry{"extra/", {}, 0, 0, 0x10});
             return e;
         }},
        {"read-only and archive attributes are no directory", [] {
             std::vector<Entry> e = full_set();
             for (Entry& m : e) m.external_attr = 0x21;
             return e;
         }},
        {"directories with a matching CRC first", [] {
             std::vector<Entry> e = full_set();
             e.insert(e.begin(), Entry{"m54-12/", {}, ROMS[0].crc, 0, 0x10});
             e.insert(e.begin(), Entry{"m54-11", {}, ROMS[1].crc, 0, 0x10});
             return e;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFile zip("ok.zip", zip_bytes(c.entries()));
        const Load l(zip.path);
        ASSERT_EQ(l.rc, 0) << l.err;
        EXPECT_STREQ(l.err, "");
        expect_regions(l, expected_regions());
    }
}

// Every missing member is named in one message, so one look at the set tells the user
// all it lacks; else the first member whose size or data is wrong is named. Either way
// every region is freed.
TEST(Romset, NamesEveryMissingMemberOrTheFirstBadOneAndFreesEveryRegion) {
    const auto without = [](int row) {
        std::vector<Entry> e = full_set();
        e.erase(e.begin() + row);
        return e;
    };
    const auto with_entry = [](int row, Entry replacement) {
        std::vector<Entry> e = full_set();
        e[row] = std::move(replacement);
        return e;
    };
    Bytes short_member(1000, 0x11);
    tq_selftest::force_crc32(short_member, ROMS[3].crc);
    // A deflate stream of one stored block of 1,000 bytes: a member whose data ends long
    // before the size its directory gives.
    Bytes ends_early = {0x01, 0xE8, 0x03, 0x17, 0xFC};
    ends_early.insert(ends_early.end(), members()[3].begin(), members()[3].begin() + 1000);
    Bytes corrupt = members()[12];
    corrupt[12345] ^= 0x40;
    std::vector<Entry> lacking_two = full_set();
    lacking_two.erase(lacking_two.begin() + kRowM5408);
    lacking_two.erase(lacking_two.begin() + 4);
    std::string all_missing = "missing ROMs ";
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        if (i) all_missing += ", ";
        all_missing += msg("%s (CRC %08llx)", ROMS[i].name, ROMS[i].crc);
    }

    const struct {
        const char* what;
        std::vector<Entry> entries;
        std::string message;
    } cases[] = {
        {"missing m54-08", without(kRowM5408),
         msg("missing ROM %s (CRC %08llx)", "m54-08", ROMS[kRowM5408].crc)},
        {"missing m54-03 and m54-08", lacking_two,
         msg("missing ROMs %s (CRC %08llx), ", "m54-03", ROMS[4].crc) +
             msg("%s (CRC %08llx)", "m54-08", ROMS[kRowM5408].crc)},
        {"empty archive", {}, all_missing},
        // Missing members are said before a bad one is looked at.
        {"missing and short", [&] {
             std::vector<Entry> e = without(kRowM5408);
             e[3] = Entry{"m54-16", short_member, ROMS[3].crc, 1000};
             return e;
         }(),
         msg("missing ROM %s (CRC %08llx)", "m54-08", ROMS[kRowM5408].crc)},
        {"only a directory carries the CRC",
         with_entry(0, Entry{"m54-12/", {}, ROMS[0].crc, 0, 0x10}),
         msg("missing ROM %s (CRC %08llx)", "m54-12", ROMS[0].crc)},
        {"wrong length", with_entry(3, Entry{"m54-16", short_member, ROMS[3].crc, 1000}),
         msg("bad size or extract failure for %s (%llu bytes)", "m54-16", 1000)},
        {"declares a huge size", with_entry(5, Entry{"m54-04", members()[5], ROMS[5].crc, 0xFFFFFFF0u}),
         msg("bad size or extract failure for %s (%llu bytes)", "m54-04", 0xFFFFFFF0u)},
        // Said as data that ends early, not as the CRC mismatch that follows from it.
        {"data ends early",
         with_entry(3, Entry{"m54-16", ends_early, ROMS[3].crc, uint32_t(ROMS[3].length), 0, 8}),
         "cannot read the data of m54-16 (524288 bytes): its data ends after 1000 bytes"},
        {"data does not match its CRC",
         with_entry(12, Entry{"m54-01", corrupt, ROMS[12].crc, uint32_t(corrupt.size())}),
         msg("CRC mismatch for %s: its data does not match its CRC %08llx", "m54-01", ROMS[12].crc)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFile zip("bad.zip", zip_bytes(c.entries));
        const Load l(zip.path);
        EXPECT_EQ(l.rc, -1);
        EXPECT_EQ(std::string(l.err), c.message);
        EXPECT_TRUE(l.all_freed());
    }
    // A member of the size it needs whose data cannot be read (a deflated stream that is
    // no deflate data) is said as such, with the archive's reason, not as a bad size.
    std::vector<Entry> e = full_set();
    e[4] = Entry{"m54-03", Bytes{0x07, 0, 0, 0}, ROMS[4].crc, uint32_t(ROMS[4].length), 0, 8};
    const TempFile zip("unreadable.zip", zip_bytes(e));
    const Load l(zip.path);
    EXPECT_EQ(l.rc, -1);
    const std::string said = l.err, start = "cannot read the data of m54-03 (2097152 bytes): ";
    EXPECT_EQ(said.substr(0, start.size()), start) << said;
    EXPECT_GT(said.size(), start.size()) << "the reason follows";
    EXPECT_TRUE(l.all_freed());
}

TEST(Romset, ArchiveThatCannotBeOpenedSaysWhyInWords) {
    std::string missing;
    {
        const TempFile gone("no_such.zip", {});
        missing = gone.path;
    }
    const TempFile text("text.zip", Bytes(300, 'a'));
    const std::string fifo = ::testing::TempDir() + "tq_" + std::to_string(::getpid()) + "_fifo.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {missing, "No such file"},
        {text.path, "Not a zip archive"},
        {::testing::TempDir(), "Is a directory"},
        // Refused before reading: a FIFO with no writer would hold the start forever.
        {fifo, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Load l(c.path);
        EXPECT_EQ(l.rc, -1);
        EXPECT_TRUE(l.all_freed());
        EXPECT_EQ(std::string(l.err), "cannot open zip '" + c.path + "' (" + c.why + ")");
    }
    std::remove(fifo.c_str());
}

TEST(Romset, MessageBufferIsOptionalAndNeverOverrun) {
    const TempFile zip("missing.zip", zip_bytes({}));
    vq_region_t regions[VQ_REGION_COUNT] = {};
    EXPECT_EQ(tq_romset_load(regions, zip.path.c_str(), nullptr, 0), -1);
    EXPECT_EQ(tq_romset_load(regions, zip.path.c_str(), nullptr, 8), -1);  // a size without a buffer
    char small[9];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(tq_romset_load(regions, zip.path.c_str(), small, 0), -1);  // a buffer without room
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(tq_romset_load(regions, zip.path.c_str(), small, 8), -1);
    EXPECT_STREQ(small, "missing");
    EXPECT_EQ(small[8], 'x');
}

TEST(Romset, ForcedCrcMatchesWhateverCameBefore) {
    for (const size_t size : {size_t(4), size_t(5), size_t(1000), size_t(65536)})
        for (const uint32_t crc : {0u, 0xFFFFFFFFu, 0x7E510001u, 0xDEADBEEFu}) {
            Bytes data(size);
            for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 13 + size);
            const Bytes before = data;
            tq_selftest::force_crc32(data, crc);
            EXPECT_EQ(tq_selftest::crc32_of(data.data(), size), crc) << size;
            EXPECT_TRUE(std::equal(before.begin(), before.end() - 4, data.begin())) << size;
        }
    const char* check = "123456789";  // the published check value of CRC-32
    EXPECT_EQ(tq_selftest::crc32_of(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
}

Bytes read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(SelfTestRomSet, LoadsWithEveryRegionAsGenerated) {
    const Bytes main_program = read_file(TQ_SELFTEST_MAIN_BIN);
    const Bytes sound_program = read_file(TQ_SELFTEST_SOUND_BIN);
    auto set = std::make_unique<tq_selftest::RomSet>();
    std::string err;
    ASSERT_TRUE(tq_selftest::build(main_program, sound_program, set.get(), &err)) << err;

    const Load l(TQ_SELFTEST_ZIP);
    ASSERT_EQ(l.rc, 0) << l.err;
    expect_regions(l, std::vector<Bytes>(std::begin(set->region), std::end(set->region)));

    // Independent of the generator: the programs sit where the CPUs look for them.
    const uint8_t* prog = l.regions[0].data;
    EXPECT_EQ(be32(prog + 4), 0x1B0000u);  // reset PC: code above the game's routines
    EXPECT_EQ(0, std::memcmp(prog + 0x1B0000, main_program.data() + 0x1B0000,
                             main_program.size() - 0x1B0000));
    const uint8_t* sound = l.regions[5].data;
    EXPECT_EQ(0, std::memcmp(sound + 0x100000, sound_program.data(), sound_program.size()));
    EXPECT_EQ(be32(sound + 0x100004) & 0xFFF80000u, 0xC00000u);  // starts in the sound ROM window
    for (uint64_t i = 0; i < 0x100000; ++i) ASSERT_EQ(sound[i], 0) << i;
    for (uint64_t i = 1; i < l.regions[6].size; i += 2) ASSERT_EQ(l.regions[6].data[i], 0) << i;
    // Sprite tile 1 read back through the pixel layout the video chip uses:
    // its corner is border (63); pixel (1,1) lies in block 0, lit (0x10) as bit 0 of 1 is set.
    const uint8_t* lo = l.regions[1].data + 128 * 1;
    const uint8_t* hi = l.regions[2].data + 64 * 1;
    EXPECT_EQ((lo[0] & 0x0F) | (hi[0] & 0x03) << 4, 63);
    EXPECT_EQ((lo[0] >> 4) | ((hi[0] >> 2) & 0x03) << 4, 63);  // pixel (1,0) is border too
    EXPECT_EQ((lo[8] >> 4) | ((hi[4] >> 2) & 0x03) << 4, 0x10);
}

}  // namespace
