// The high-score table: five rows of position, score, the zones passed as
// route labels, and initials.
#include <initializer_list>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t VISIBLE_LINES = 232;
constexpr uint16_t BLEND_WEIGHTS = 0x0CFC;

constexpr uint32_t TITLE = 0x13DAAA, TITLE_CELL = 0x61C41C;
constexpr uint32_t HEADINGS = 0x13DAB6, HEADINGS_CELL = 0x61C590;

// A high-score entry: u32 score, s8 zones passed, route bits, initials.
constexpr uint32_t ENTRIES = 5, ENTRY_BYTES = 12;
// Initials start at byte 6 of 12, so they and their terminating 0 have six bytes.
constexpr uint32_t ENTRY_ZONES = 4, ENTRY_ROUTE = 5, ENTRY_INITIALS = 6;
constexpr uint8_t ROUTE_BRANCH = 0x04;

// The step of 256 bytes is two text rows, leaving a blank row between entries.
constexpr uint32_t FIRST_ROW_CELL = 0x61C69A, ROW_STEP = 256;
constexpr uint16_t POSITION_ATTRIBUTE = 0x1400;
constexpr uint16_t SCORE_COLOUR = 7, SCORE_DIGITS = 8;
// Eight score digits take 16 bytes, and one blank cell makes 18.
constexpr uint32_t LABELS_GAP = 18;

constexpr uint32_t SPLIT_MARK = 0x13DAD1;   // follows the labels of the two split zones
constexpr uint32_t SPLIT_ZONE_A = 21, SPLIT_ZONE_B = 27;
constexpr uint32_t LAST_LABEL = 6;
constexpr uint16_t PASSED_COLOUR = 6, REACHED_COLOUR = 4, INITIALS_COLOUR = 7;

}  // namespace

int Stage_DrawHighScores13D94C(native_ctx_t* c) {
    // Every string is checked first: a decline must come before the first write.
    for (uint32_t s : {TITLE, HEADINGS, SPLIT_MARK})
        if (gfx_string_length(c, s) < 0) return -1;
    // Initials live in work RAM, so their terminator is checked as well as those of the ROM
    // strings.
    for (uint32_t i = 0; i < ENTRIES; i++)
        if (gfx_string_length(c, RAM_HISCORES + ENTRY_BYTES * i + ENTRY_INITIALS) < 0) return -1;

    const uint32_t blend = HW_LINE_BLEND + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t line = 0; line < VISIBLE_LINES; line++) wr16(c, blend + 2 * line, BLEND_WEIGHTS);
    uint32_t after = 0;
    Text_DrawString(c, nullptr, TITLE, TITLE_CELL, 5, &after);
    Text_DrawString(c, nullptr, HEADINGS, HEADINGS_CELL, 8, &after);

    for (uint32_t i = 0; i < ENTRIES; i++) {
        const uint32_t entry = RAM_HISCORES + ENTRY_BYTES * i;
        const uint32_t row = FIRST_ROW_CELL + ROW_STEP * i;
        // Two cells left of the score; the first row writes 0x1431, the character "1" with its
        // attribute.
        wr16(c, row - 4, uint16_t(POSITION_ATTRIBUTE | ('1' + i)));
        Gfx_DrawDecimal(c, rd32(c, entry), SCORE_DIGITS, row, SCORE_COLOUR);

        const int32_t zones = s8at(c, entry + ENTRY_ZONES);
        const uint32_t branch = (rd8(c, entry + ENTRY_ROUTE) & ROUTE_BRANCH) ? 1 : 0;
        uint32_t cell = row + LABELS_GAP, g = 0, j = 0;
        for (;; j++) {
            // With three zones, labels 0 and 1 get the passed colour and label 2 the reached
            // colour. Doubling puts the colour in attribute position.
            const uint8_t attribute = uint8_t(2 * (int32_t(j) + 1 < zones ? PASSED_COLOUR : REACHED_COLOUR));
            for (uint32_t k = 0; k < 2; k++, cell += 2) {
                wr8(c, cell, attribute);
                wr8(c, cell + 1, rd8(c, ROM_ZONE_LABELS + 2 * g + k));
            }
            if (g == SPLIT_ZONE_A || g == SPLIT_ZONE_B) {
                // Text_DrawString doubles the colour itself, so the attribute is halved again.
                Text_DrawString(c, nullptr, SPLIT_MARK, cell, attribute / 2, &cell);
                // Takes back one cell, so a one-character mark does not shift the initials.
                cell -= 2;
            }
            // Tested after drawing, so a count of 0 or less still shows the first label, and one
            // above 7 stops at the seventh.
            if (j == LAST_LABEL || int32_t(j) + 1 >= zones) break;
            // Labels form a triangle, with j + 1 of them in row j. Without the branch bit g runs
            // 0, 1, 3, 6, 10, 15, 21; with it 0, 2, 5, 9, 14, 20, 27. The last values are the two
            // split zones.
            g += j + 1 + branch;
        }
        // Each label takes two cells, so the padding shrinks by two per label and the initials
        // always start 54 bytes from the row's first score cell.
        Text_DrawString(c, nullptr, entry + ENTRY_INITIALS, cell + 2 * (16 - 2 * j), INITIALS_COLOUR, &after);
    }
    return 0;
}

// Computes the end state of the drawer's label walk without drawing. The clamp to 1..7 matches the
// walk's limits, so both must change together. Seven zones with the branch bit give g = 21 + 6 =
// 27 and D4 = -4.
void Stage_HighScoresWalkRegs(native_ctx_t* c, native_regs_t* r) {
    const uint32_t last = RAM_HISCORES + ENTRY_BYTES * (ENTRIES - 1);
    const int32_t z = s8at(c, last + ENTRY_ZONES);
    const uint32_t b = (rd8(c, last + ENTRY_ROUTE) & ROUTE_BRANCH) ? 1 : 0;
    const int32_t m = z < 1 ? 1 : z > 7 ? 7 : z;
    r->d[5] = b;
    r->d[4] = uint32_t(2 * m - 18);
    r->a[1] = ROM_ZONE_LABELS;
    const uint32_t g = z <= 1 ? 0 : uint32_t((m - 1) * m / 2 + (m - 1) * int32_t(b));
    r->a[2] = ROM_ZONE_LABELS + 2 * g;
}
