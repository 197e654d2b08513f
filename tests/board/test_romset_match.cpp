/*
 * Checks how a list of zip members is held against the ROM table in two ways: by name and length,
 * which gives every row a state and the CRC found for it, and by CRC and length, which gives one
 * answer for the whole set. Most cases build their member lists in memory from the table, then
 * reorder, rename, shorten or drop entries. The first and last tests write real archives and read
 * the lists back from them. Sets with foreign CRCs keep the two ways apart, since they match by
 * name yet are not recognised.
 */
#include "board/romset_match.h"
#include "tests/fixtures/selftest/selftest_gen.h"
#include "tests/support/temp_path.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using tq_selftest::Bytes;
using Members = std::vector<tq_zip_member_t>;

// Indices into ROMS. They also index a fresh foreign_set(), which keeps table order; inserting or
// erasing a member breaks that for the ones after it.
constexpr int kRowM5412 = 0, kRowM5408 = 9, kRowM5413 = 10;

// Each row gets its own value, row 9 for instance 0xC0DE0009, so a member matched to the wrong row
// shows up in the CRC check.
uint32_t foreign_crc(int row) { return 0xC0DE0000u + uint32_t(row); }

// The fourteen members under their table names and lengths, with CRCs this build does
// not know.
Members foreign_set() {
    Members m;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) m.push_back({ROMS[i].name, ROMS[i].length, foreign_crc(i)});
    return m;
}

// A file that cannot be opened gives empty Bytes, not an error.
Bytes read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(RomsetMatch, ZipMembersAreTheFilesOfTheDirectory) {
    const tq_test::TempPath path("members.zip");
    // A run of 3000 equal letters deflates to far fewer bytes, so the size check below can tell
    // the uncompressed length from the compressed one.
    const std::string a(3000, 'a'), b = "notes\n";
    int zerr = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    ASSERT_NE(za, nullptr);
    ASSERT_GE(zip_dir_add(za, "set", 0), 0);
    for (const std::string* data : {&a, &b}) {
        // With a last argument of 0 libzip neither copies nor frees the buffer, so a and b must
        // live until zip_close, which is what reads them and writes the archive.
        zip_source_t* src = zip_source_buffer(za, data->data(), data->size(), 0);
        ASSERT_GE(zip_file_add(za, data == &a ? "set/m54-12.bin" : "notes.txt", src, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);

    Members got;
    ASSERT_TRUE(tq_zip_members(path.c_str(), &got));
    ASSERT_EQ(got.size(), 2u) << "the directory is left out";
    const auto crc = [](const std::string& s) {
        return tq_selftest::crc32_of(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(got[0].name, "set/m54-12.bin");
    EXPECT_EQ(got[0].size, a.size()) << "uncompressed, not stored, length";
    EXPECT_EQ(got[0].crc, crc(a));
    EXPECT_EQ(got[1].name, "notes.txt");
    EXPECT_EQ(got[1].crc, crc(b));

    // got still holds two members here, so finding it empty afterwards shows that a failed call
    // clears the list.
    EXPECT_FALSE(tq_zip_members((path.s + ".absent").c_str(), &got));
    EXPECT_TRUE(got.empty());
}

TEST(RomsetMatch, RowsAreFoundByNameAndLengthWhereverTheyStand) {
    const struct {
        const char* what;
        Members members;
    } cases[] = {
        {"table names", foreign_set()},
        {"reversed, in a folder, upper case, with extensions", [] {
             Members m;
             for (int i = TQ_ROM_COUNT - 1; i >= 0; --i) {
                 std::string name = std::string("Set/") + ROMS[i].name + ".IC" + std::to_string(i);
                 // The cast matters because toupper is undefined for negative char values.
                 for (char& c : name) c = char(std::toupper(uint8_t(c)));
                 m.push_back({name, ROMS[i].length, foreign_crc(i)});
             }
             return m;
         }()},
        {"other members named alike, or alike and too short, come first", [] {
             Members m = foreign_set();
             const uint64_t len = ROMS[kRowM5412].length;
             // The decoys carry CRCs 1 to 5, so taking one for the m54-12 row would show as a CRC
             // other than 0xC0DE0000. The one that is a byte short also shows that an early
             // wrong-sized match must not stop the search for a later good one.
             m.insert(m.begin(), {{"m54-120", len, 1}, {"m54-12x.bin", len, 2}, {"xm54-12", len, 3},
                                  {"m54-12.old", len - 1, 4}, {"m54-12/", len, 5}});
             return m;
         }()},
    };
    for (const auto& c : cases) {
        tq_row_match_t rows[TQ_ROM_COUNT];
        EXPECT_TRUE(tq_romset_match_names(c.members, rows)) << c.what;
        for (int i = 0; i < TQ_ROM_COUNT; ++i) {
            EXPECT_EQ(rows[i].state, TQ_ROW_FOUND) << c.what << ", " << ROMS[i].name;
            EXPECT_EQ(rows[i].crc, foreign_crc(i)) << c.what << ", " << ROMS[i].name;
        }
    }
}

TEST(RomsetMatch, MissingAndWrongSizedRowsAreTold) {
    struct Want {
        int row;
        tq_row_state_t state;
        uint64_t size;
    };
    const struct {
        const char* what;
        Members members;
        std::vector<Want> want;  // rows not listed are found
    } cases[] = {
        {"m54-08 left out", [] {
             Members m = foreign_set();
             m.erase(m.begin() + kRowM5408);
             return m;
         }(), {{kRowM5408, TQ_ROW_MISSING, 0}}},
        {"m54-13 half as long, m54-08 renamed", [] {
             Members m = foreign_set();
             // Changed by index before anything is erased, so the row constants still point at
             // their own members.
             m[kRowM5413].size /= 2;
             m[kRowM5408].name = "sound.bin";
             return m;
         }(), {{kRowM5408, TQ_ROW_MISSING, 0}, {kRowM5413, TQ_ROW_WRONG_SIZE, ROMS[kRowM5413].length / 2}}},
    };
    for (const auto& c : cases) {
        // Left uninitialised, so the state checks rely on the matcher filling every row even when
        // it returns false.
        tq_row_match_t rows[TQ_ROM_COUNT];
        EXPECT_FALSE(tq_romset_match_names(c.members, rows)) << c.what;
        for (int i = 0; i < TQ_ROM_COUNT; ++i) {
            Want want{i, TQ_ROW_FOUND, ROMS[i].length};
            for (const Want& w : c.want)
                if (w.row == i) want = w;
            EXPECT_EQ(rows[i].state, want.state) << c.what << ", " << ROMS[i].name;
            // The size is compared for wrong-sized rows alone; the 0 listed for missing rows is
            // never checked.
            if (want.state == TQ_ROW_WRONG_SIZE) {
                EXPECT_EQ(rows[i].size, want.size) << c.what;
            }
        }
    }
    tq_row_match_t rows[TQ_ROM_COUNT];
    EXPECT_FALSE(tq_romset_match_names({}, rows));
    for (const tq_row_match_t& r : rows) EXPECT_EQ(r.state, TQ_ROW_MISSING);
}

// The loader's own rule, so a set recognised here is one the program loads.
TEST(RomsetMatch, RecognisedWhenTheFirstMemberWithEachRowsCrcHasItsLength) {
    Members known;
    // Built from the last row to the first, so order plays no part either, and the pop_back below
    // drops row 0.
    for (int i = TQ_ROM_COUNT - 1; i >= 0; --i)
        known.push_back({"part" + std::to_string(i), ROMS[i].length, ROMS[i].crc});
    EXPECT_TRUE(tq_romset_recognised(known)) << "names play no part";
    EXPECT_FALSE(tq_romset_recognised(foreign_set()));

    Members lacking = known;
    lacking.pop_back();
    EXPECT_FALSE(tq_romset_recognised(lacking));

    Members short_first = known;
    // The full-length member with the same CRC is still in the list, further back, so it is the
    // order alone that makes this set fail.
    short_first.insert(short_first.begin(), {"early", ROMS[kRowM5412].length - 1, ROMS[kRowM5412].crc});
    EXPECT_FALSE(tq_romset_recognised(short_first)) << "the loader takes the first and fails on it";
}

// A set made from the self-test set's members, each changed so its CRC is not the build's:
// what a user's own set looks like to a build that was never given its values.
TEST(RomsetMatch, ACopyOfTheSelfTestSetWithOtherContentsGivesItsOwnCrcs) {
    auto set = std::make_unique<tq_selftest::RomSet>();
    std::string err;
    ASSERT_TRUE(tq_selftest::build(read_file(TQ_SELFTEST_MAIN_BIN), read_file(TQ_SELFTEST_SOUND_BIN),
                                   set.get(), &err))
        << err;
    std::vector<tq_selftest::ZipFile> files;
    for (int i = 0; i < TQ_ROM_COUNT; ++i) {
        // The complement differs from the table's CRC in every bit, so no row can keep its own
        // value. The member is changed in place, before write_zip reads it through the pointer
        // stored in files.
        tq_selftest::force_crc32(set->member[i], ~ROMS[i].crc);
        files.push_back({std::string("quelmor/") + ROMS[i].name, &set->member[i]});
    }
    const tq_test::TempPath path("foreign.zip");
    ASSERT_TRUE(tq_selftest::write_zip(path.s, files, &err)) << err;

    Members members;
    ASSERT_TRUE(tq_zip_members(path.c_str(), &members));
    EXPECT_FALSE(tq_romset_recognised(members));
    tq_row_match_t rows[TQ_ROM_COUNT];
    ASSERT_TRUE(tq_romset_match_names(members, rows));
    for (int i = 0; i < TQ_ROM_COUNT; ++i)
        EXPECT_EQ(rows[i].crc, ~ROMS[i].crc) << ROMS[i].name;

    ASSERT_TRUE(tq_zip_members(TQ_SELFTEST_ZIP, &members));
    EXPECT_TRUE(tq_romset_recognised(members)) << "the build's own self-test set";
}

}  // namespace
