#pragma once
// The headless runner: N frames as fast as the machine goes, with scripted presses, then
// the last picture as a binary PPM and, on request, all of the sound as a WAV file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/tq_file.h"
#include "host/emulation.h"

struct vq_machine_t;

// What the command line asks of the runner.
struct HeadlessArgs {
    int32_t frames = 0;                        // 0 runs none
    const char* out = nullptr;                 // PPM path
    int32_t scale = 1;                         // 1..4
    std::vector<Press> presses;                // in command-line order; none whose FROM is above its TO
    const char* wav = nullptr;                 // none when null
    bool native_report = false;                // the native report on stdout at the end
    const char* native_profile_out = nullptr;  // the measured profile saved here at the end
};

// Reads the runner's arguments from a command line tq_startup_check_args has passed.
// False when "--headless N OUT" is not on it ("--headless" must stand at a position from
// 1 to argc - 3).
bool tq_headless_parse(int argc, char** argv, HeadlessArgs* out);
// Where the "--headless" that runs stands: the first one at a position from 1 to
// argc - 3; 0 when there is none.
int tq_headless_at(int argc, char** argv);

// N and SCALE as the runner takes them: whole numbers, N from 0 to INT32_MAX, SCALE from
// 1 to 4. False, the value untouched, for anything else.
bool tq_headless_frames(const char* text, int32_t* frames);
bool tq_headless_scale(const char* text, int32_t* scale);
// Whether a word standing where an option may have a number (SCALE after OUT, ZONE after
// the preview's OUT) is taken as that number: one that does not begin with '-', or a
// negative number, which is then refused as out of range rather than passed over.
bool tq_word_may_be_number(const char* word);
// Whether "--headless" at `at` is followed by a SCALE: a word after OUT that
// tq_word_may_be_number takes and that is not the ROM set's path.
bool tq_headless_has_scale(int argc, char** argv, int at);

// --- sound capture and WAV ---------------------------------------------------

inline constexpr uint32_t TQ_WAV_HEADER_SIZE = 44;
// Largest data chunk a WAV header can describe (the RIFF size, data + 36, is 32 bits),
// rounded down to whole stereo frames.
inline constexpr uint64_t TQ_WAV_MAX_DATA = (0xFFFFFFFFull - 36) & ~3ull;

// A run's sound on its way into a WAV file. Each video frame's samples go to the file as
// the frame ends, so memory stays the same over any length of run. The header comes
// first with the sizes the whole run will have, worked out from its number of frames,
// so nothing is written twice and the sound can also go into a FIFO. The file takes the
// place of an older one only once it is complete (tq_output_open).
struct SoundCapture {
    TqOutput out;                // fd -1: no capture, or it ended on a failed write
    const char* path = nullptr;  // as the messages name it
    std::vector<int16_t> frame;  // one video frame's samples, interleaved stereo s16
    std::vector<uint8_t> bytes;  // the same little-endian, as they go to the file
    uint64_t data_bytes = 0;     // sample bytes written so far
    double carry = 0;
    uint64_t limit_bytes = TQ_WAV_MAX_DATA;
    bool full = false;    // the limit was reached; later frames add nothing
    bool failed = false;  // a write failed; the file was dropped and nothing more is written
};

// The 44-byte header of a 48 kHz 16-bit stereo PCM file with `data_bytes` of samples.
void tq_wav_header(uint8_t out[TQ_WAV_HEADER_SIZE], uint32_t data_bytes);

// Sample bytes a capture of `frames` video frames holds: each frame's share of 48 kHz
// stereo, up to the last frame that still fits within `limit_bytes`.
uint64_t tq_wav_data_bytes(int32_t frames, uint64_t limit_bytes);

// Starts a capture of `frames` video frames into the file at `path` (c.limit_bytes as
// set): the output opened and the header written. False, with "cannot write wav", the
// path and the reason on stderr, when either fails.
bool tq_wav_begin(SoundCapture& c, const char* path, int32_t frames);
// Appends one video frame's share of sound, n stereo frames, filled by `render` (which
// is given the first sample and n and may deliver fewer: the rest stays silent). Stops,
// with one line on stderr, once the data would pass `limit_bytes`. Does nothing without
// a file. A failed write prints "cannot write wav", the path and the reason once, drops
// the unfinished file and sets `failed`.
template <typename Render>
void tq_capture_frame(SoundCapture& c, Render&& render);
// Writes `c.frame` to the file.
void tq_wav_append_frame(SoundCapture& c);
// Puts the complete file in place. False when the capture failed earlier or the file
// cannot be put in place now (said as for a failed write).
bool tq_wav_finish(SoundCapture& c);

// The binary PPM of RGBA8888 pixels (red in bits 24-31; alpha dropped).
std::vector<uint8_t> tq_ppm_bytes(const uint32_t* pixels, int32_t width, int32_t height);

// --- the runner --------------------------------------------------------------

// Runs the headless mode on a machine made by vq_init (eeprom.nv loaded, native runtime
// wired) and frees it. Returns the process exit code; a command line that does not pass
// tq_startup_check_args is 1, with its message on stderr.
int tq_headless_main(vq_machine_t* m, int argc, char** argv);
// The same with the arguments already read.
int tq_headless_run(vq_machine_t* m, const HeadlessArgs& args);

// ---------------------------------------------------------------------------

template <typename Render>
void tq_capture_frame(SoundCapture& c, Render&& render) {
    const int32_t n = tq_audio_frames_for_frame(c.carry);
    if (c.full || c.out.fd < 0) return;
    const uint64_t bytes_after = c.data_bytes + 4 * uint64_t(n);
    if (bytes_after > c.limit_bytes) {
        c.full = true;
        std::fprintf(stderr, "headless: sound stops at %llu bytes, the most a WAV file can hold\n",
                     (unsigned long long)c.data_bytes);
        return;
    }
    c.frame.assign(2 * size_t(n), 0);
    render(c.frame.data(), n);
    tq_wav_append_frame(c);
}
