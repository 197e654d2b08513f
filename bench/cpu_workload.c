/* Benchmark workload for the cpu core: a mix of loops, arithmetic, memory
   copies, a sort and a checksum, compiled for the 68000 (or 68020) and run on
   flat memory. The repetition count is read from 0x100; the result goes to 0x104.
   It calls no division helpers: the toolchain's are built for the 68020. */
#define COUNT 192
#define BYTES 2048

static unsigned int values[COUNT];
static unsigned char src[BYTES], dst[BYTES];
static unsigned int seed = 1;

static unsigned int next_random(void) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

static void fill(void) {
    for (int i = 0; i < COUNT; i++) values[i] = next_random();
    for (int i = 0; i < BYTES; i++) src[i] = (unsigned char)next_random();
}

static void shell_sort(unsigned int* a, int n) {
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; i++) {
            unsigned int v = a[i];
            int j = i;
            for (; j >= gap && a[j - gap] > v; j -= gap) a[j] = a[j - gap];
            a[j] = v;
        }
}

static void copy(unsigned char* d, const unsigned char* s, int n) {
    const unsigned int* s4 = (const unsigned int*)s;
    unsigned int* d4 = (unsigned int*)d;
    for (int i = 0; i < n / 4; i++) d4[i] = s4[i];
}

static unsigned int checksum(const unsigned char* p, int n) {
    unsigned int a = 1, b = 0;
    for (int i = 0; i < n; i++) {
        a += p[i];
        if (a >= 65521) a -= 65521;
        b += a;
        if (b >= 65521) b -= 65521;
    }
    return b << 16 | a;
}

static unsigned int arithmetic(unsigned int x) {
    unsigned int acc = 0;
    for (int i = 1; i < 64; i++) {
        short w = (short)(x >> (i & 15));
        acc += (unsigned int)(w * (short)i);
        acc ^= acc << 3;
        acc += (unsigned short)x / (unsigned short)(i | 1);
        x = (x >> 1) | (x << 31);
    }
    return acc;
}

int main(void) {
    unsigned int reps = *(volatile unsigned int*)0x100;
    unsigned int result = 0;
    for (unsigned int r = 0; r < reps; r++) {
        fill();
        shell_sort(values, COUNT);
        copy(dst, src, BYTES);
        result += checksum(dst, BYTES) + values[r & 127];
        result ^= arithmetic(result + r);
    }
    *(volatile unsigned int*)0x104 = result;
    return 0;
}
