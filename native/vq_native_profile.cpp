#include "native/vq_native_profile.h"

#include <algorithm>
#include <cctype>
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

// The rows one profile has matched so far.
struct profile_load_t {
    std::vector<uint8_t> seen = std::vector<uint8_t>(tq_ns.row_count);
    int matched = 0;
};

const native_entry_t* rows_end() { return tq_ns.rows + tq_ns.row_count; }

void apply_row(profile_load_t& p, const vq_profile_row_t& row) {
    const native_entry_t* hit = std::lower_bound(tq_ns.rows, rows_end(), row.addr,
                                                 [](const native_entry_t& e, uint64_t a) { return e.addr < a; });
    if (hit == rows_end() || hit->addr != row.addr) return;
    const size_t i = size_t(hit - tq_ns.rows);
    p.seen[i] = 1;
    p.matched++;
    native_entry_stats_t& s = tq_ns.est[i];
    if (std::strcmp(row.status, "dirty") == 0) s.dirty = 1;  // its charge stays as it was
    else s.charge = int32_t(uint32_t(row.cycles));
}

void apply_line(profile_load_t& p, const char* line) {
    vq_profile_row_t row;
    if (vq_native_profile_parse_line(line, &row)) apply_row(p, row);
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

void vq_native_parse_list(const char* value, std::vector<uint32_t>& list) {
    const char* p = value;
    while (*p != '\0') {
        char* end = nullptr;
        list.push_back(uint32_t(std::strtoul(p, &end, 16)));
        if (*end != ',') return;
        p = end + 1;
    }
}

bool vq_native_profile_parse_line(const char* line, vq_profile_row_t* out) {
    if (line[0] == '#') return false;
    char* end = nullptr;
    out->addr = std::strtoull(line, &end, 16);
    if (end == line) return false;
    const char* p = skip_blanks(end);
    size_t n = 0;
    while (n < sizeof out->status - 1 && *p != '\0' && !std::isspace(uint8_t(*p))) out->status[n++] = *p++;
    out->status[n] = '\0';
    if (n == 0) return false;
    out->cycles = std::strtoull(p, &end, 10);
    return end != p;
}

int vq_native_profile_load(const char* path, int* matched) {
    if (matched) *matched = 0;
    std::FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    profile_load_t p;
    // Each line keeps its first 511 characters, as in the text reader; the tail of a long
    // line (a long name) is dropped rather than read as a line of its own that could
    // name a row.
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            if (line.size() < LINE_SIZE - 1) line.push_back(char(c));
            continue;
        }
        apply_line(p, line.c_str());
        line.clear();
    }
    if (!line.empty()) apply_line(p, line.c_str());
    std::fclose(f);
    switch_off_unseen(p);
    if (matched) *matched = p.matched;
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
    // Through a temporary file: a failed write (a full disk) keeps the previous profile
    // and is never reported as saved.
    return tq_replace_file(path, text.data(), text.size());
}

void vq_native_report(std::FILE* stream) {
    report_summary(stream);
    for (uint32_t i = 0; i < tq_ns.row_count; i++)
        if (tq_ns.est[i].calls) report_row(stream, tq_ns.rows[i], tq_ns.est[i]);
}
