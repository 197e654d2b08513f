#include "native/vq_native_profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/tq_file.h"
#include "board/vq.h"
#include "native/vq_native_state.h"

namespace {

constexpr size_t LINE_SIZE = 512;  // a line keeps at most 511 characters
constexpr const char* SAVED_HEADER = "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname\n";

const char* skip_blanks(const char* p) {
    while (std::isspace(uint8_t(*p))) p++;
    return p;
}

// A hexadecimal address as strtoul reads it (leading blanks, an optional 0x; no digits
// read as 0), refused when it is negative or beyond the bus, which strtoul would wrap.
bool read_address(const char* text, uint64_t* addr, const char** end) {
    if (*skip_blanks(text) == '-') return false;
    errno = 0;
    char* stop = nullptr;
    const unsigned long long value = std::strtoull(text, &stop, 16);
    if (errno == ERANGE || value > VQ_NATIVE_ADDR_MAX) return false;
    *addr = value;
    *end = stop;
    return true;
}

// The rows one profile has matched so far.
struct profile_load_t {
    std::vector<uint8_t> seen = std::vector<uint8_t>(tq_ns.row_count);
    int matched = 0;
};

const native_entry_t* rows_end() { return tq_ns.rows + tq_ns.row_count; }

// The row of the table the line named; null when its address names none.
const native_entry_t* apply_row(profile_load_t& p, const vq_profile_row_t& row) {
    const native_entry_t* hit = std::lower_bound(tq_ns.rows, rows_end(), row.addr,
                                                 [](const native_entry_t& e, uint64_t a) { return e.addr < a; });
    if (hit == rows_end() || hit->addr != row.addr) return nullptr;
    const size_t i = size_t(hit - tq_ns.rows);
    p.seen[i] = 1;
    p.matched++;
    native_entry_stats_t& s = tq_ns.est[i];
    if (std::strcmp(row.status, "dirty") == 0) s.dirty = 1;  // its charge stays as it was
    else s.charge = int32_t(row.cycles);
    return hit;
}

void apply_line(profile_load_t& p, const char* line) {
    vq_profile_row_t row;
    if (vq_native_profile_parse_line(line, &row)) apply_row(p, row);
}

// A line of a file: applied, or, when it says something and changes nothing, noted.
// `first_line` holds, per row, the line that listed it first (0: none yet).
void apply_file_line(profile_load_t& p, const std::string& line, bool too_long, int number,
                     std::vector<int>& first_line, std::vector<vq_profile_note_t>& notes) {
    // Read as a C string, a line cut at a NUL could give another row or charge than it shows.
    if (line.find('\0') != std::string::npos) {
        notes.push_back({number, "it holds a NUL byte"});
        return;
    }
    // Its first 511 characters could read as another row or charge than it holds.
    if (too_long) {
        notes.push_back({number, "it is longer than 511 characters"});
        return;
    }
    vq_profile_row_t row;
    const char* why = nullptr;
    if (!vq_native_profile_parse_line(line.c_str(), &row, &why)) {
        if (why) notes.push_back({number, why});
        return;
    }
    const native_entry_t* hit = apply_row(p, row);
    char text[128];
    if (!hit) {
        std::snprintf(text, sizeof text, "%06llX names no row of the table", (unsigned long long)row.addr);
        notes.push_back({number, text});
        return;
    }
    int& first = first_line[size_t(hit - tq_ns.rows)];
    if (first == 0) {
        first = number;
        return;
    }
    // Both lines apply, as every line does; the user may have meant one of them only.
    std::snprintf(text, sizeof text,
                  "%06llX was listed on line %d already; a dirty on either line keeps it off, else this "
                  "line's cycles count",
                  (unsigned long long)row.addr, first);
    notes.push_back({number, text, false});
}

// A profile is a whitelist; one that names no row of the table says nothing
// and leaves every switch alone.
void switch_off_unseen(const profile_load_t& p) {
    if (p.matched == 0) return;
    for (uint32_t i = 0; i < tq_ns.row_count; i++)
        if (!p.seen[i]) tq_ns.est[i].dirty = 1;
}

unsigned long long average_cycles(const native_entry_stats_t& s) {
    return s.verified ? s.ref_cycles / s.verified : 0;
}

void report_summary(std::FILE* out) {
    const native_stats_t& g = tq_ns.gst;
    std::fprintf(out, "native: %u hooks, %llu calls, %llu bailouts (%llu after MMIO writes)", g.hooks,
                 (unsigned long long)g.calls, (unsigned long long)g.bailouts, (unsigned long long)g.bailouts_mmio);
    if (tq_ns.g_verify)
        std::fprintf(out, ", %llu verified, %llu mismatches, %llu timeouts", (unsigned long long)g.verified,
                     (unsigned long long)g.mismatches, (unsigned long long)g.timeouts);
    const vq_machine_t* m = tq_ns.G;
    if (m && m->total_cycles != 0) {
        const double all = double(m->total_cycles), idle = double(g.idle_cycles), charged = double(g.charged_cycles);
        const double busy = all - idle > 0 ? (charged - idle) * 100 / (all - idle) : 0;
        std::fprintf(out, ", native %.1f%% of all cycles, %.1f%% of non-idle cycles", charged * 100 / all, busy);
    }
    std::fputc('\n', out);
}

void report_row(std::FILE* out, const native_entry_t& e, const native_entry_stats_t& s) {
    std::fprintf(out, "  %06X %-40s calls=%llu bail=%llu", unsigned(e.addr), e.desc, (unsigned long long)s.calls,
                 (unsigned long long)s.bailouts);
    if (tq_ns.g_verify)
        std::fprintf(out, " verified=%llu mism=%llu timeouts=%llu avg_cycles=%llu", (unsigned long long)s.verified,
                     (unsigned long long)s.mismatches, (unsigned long long)s.timeouts, average_cycles(s));
    std::fputc('\n', out);
}

}  // namespace

bool vq_native_parse_list(const char* value, std::vector<uint32_t>& list, vq_list_notes_t* notes) {
    const char* p = value;
    for (uint32_t entry = 1; *p != '\0'; entry++) {
        const char* end = nullptr;
        uint64_t addr = 0;
        if (!read_address(p, &addr, &end)) return false;
        list.push_back(uint32_t(addr));
        if (notes && end == p) notes->empty_entries.push_back(entry);
        if (*end != ',') {
            if (notes && *end != '\0') notes->unread = end;
            return true;
        }
        p = end + 1;
    }
    return true;
}

bool vq_native_profile_parse_line(const char* line, vq_profile_row_t* out, const char** why) {
    const char* ignore = nullptr;
    const char*& fault = why ? *why : ignore;
    fault = nullptr;
    if (line[0] == '#' || *skip_blanks(line) == '\0') return false;
    const char* end = nullptr;
    if (!read_address(line, &out->addr, &end) || end == line) {
        fault = "the address is no hexadecimal number from 0 to FFFFFF";
        return false;
    }
    // Without a blank the status would begin inside the address: "944dirty" reads as
    // address 944D, status "irty".
    if (*end != '\0' && !std::isspace(uint8_t(*end))) {
        fault = "no blank or tab follows the address";
        return false;
    }
    const char* p = skip_blanks(end);
    size_t n = 0;
    while (n < sizeof out->status - 1 && *p != '\0' && !std::isspace(uint8_t(*p))) out->status[n++] = *p++;
    out->status[n] = '\0';
    // A longer word would run on into the cycles field.
    if (n == 0 || (*p != '\0' && !std::isspace(uint8_t(*p)))) {
        fault = n == 0 ? "it has no status" : "the status is longer than 15 characters";
        return false;
    }
    p = skip_blanks(p);
    const char* digits = p;
    uint64_t cycles = 0;
    fault = "the cycles are no whole number from 0 to 2147483647";
    for (; std::isdigit(uint8_t(*p)); p++) {
        cycles = cycles * 10 + uint64_t(*p - '0');
        if (cycles > uint64_t(INT32_MAX)) return false;
    }
    if (p == digits || (*p != '\0' && !std::isspace(uint8_t(*p)))) return false;
    fault = nullptr;
    out->cycles = cycles;
    return true;
}

int vq_native_profile_load(const char* path, int* matched, std::vector<vq_profile_note_t>* notes) {
    if (matched) *matched = 0;
    // Not a folder, FIFO or device: each would read as a profile of no rows, or never end.
    std::FILE* f = tq_open_regular(path, "r");
    if (!f) return -1;
    // Each line keeps its first 511 characters, as in the text reader; the tail of a long
    // line is never read as a line of its own that could name a row, and the line is
    // skipped, its fields being perhaps cut.
    std::vector<std::string> lines(1);
    std::vector<bool> too_long(1);
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.emplace_back();
            too_long.push_back(false);
        } else if (lines.back().size() < LINE_SIZE - 1) {
            lines.back().push_back(char(c));
        } else if (c != '\r' || too_long.back()) {
            too_long.back() = true;
        }
    }
    // A file that broke off part way changes nothing: half a whitelist would switch
    // off every row after the break.
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err) {
        errno = err;
        return -1;
    }
    profile_load_t p;
    std::vector<vq_profile_note_t> skipped;
    std::vector<int> first_line(tq_ns.row_count);
    for (size_t i = 0; i < lines.size(); i++)
        apply_file_line(p, lines[i], too_long[i], int(i + 1), first_line, skipped);
    switch_off_unseen(p);
    if (matched) *matched = p.matched;
    if (notes) *notes = std::move(skipped);
    return 0;
}

int vq_native_profile_load_string(const char* text) {
    if (!text) return 0;
    profile_load_t p;
    for (const char* s = text; *s != '\0';) {
        const char* lf = std::strchr(s, '\n');
        const size_t len = lf ? size_t(lf - s) : std::strlen(s);
        apply_line(p, std::string(s, std::min(len, LINE_SIZE - 1)).c_str());
        if (!lf) break;
        s = lf + 1;
    }
    switch_off_unseen(p);
    return p.matched;
}

int vq_native_profile_save(const char* path) {
    const std::string text = vq_native_profile_text();
    // Through a temporary file: a failed write (a full disk) keeps the previous profile
    // and is never reported as saved.
    return tq_replace_file(path, text.data(), text.size());
}

std::string vq_native_profile_text() {
    std::string text = SAVED_HEADER;
    for (uint32_t i = 0; i < tq_ns.row_count; i++) {
        const native_entry_t& e = tq_ns.rows[i];
        const native_entry_stats_t& s = tq_ns.est[i];
        if (s.verified == 0) continue;
        char row[128];
        // A row whose reference run timed out was not shown to match every time.
        std::snprintf(row, sizeof row, "%06X\t%s\t%llu\t%llu\t%llu\t", unsigned(e.addr),
                      s.mismatches || s.timeouts ? "dirty" : "clean", average_cycles(s), (unsigned long long)s.verified,
                      (unsigned long long)s.mismatches);
        text += row;
        text += e.desc;
        text += '\n';
    }
    return text;
}

void vq_native_report(std::FILE* stream) {
    report_summary(stream);
    for (uint32_t i = 0; i < tq_ns.row_count; i++)
        if (tq_ns.est[i].calls) report_row(stream, tq_ns.rows[i], tq_ns.est[i]);
}
