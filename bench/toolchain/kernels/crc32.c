/* CRC-32 kernel: the table-driven reflected CRC over 4 KiB; one call is 4096 bytes. */
#include <stdio.h>

#ifndef REPS
/* Building with another REPS adds calls of crc32 while the set-up stays the same, so two builds
   differ by the cost of the extra calls. */
#define REPS 1
#endif
#define BLOCK 4096

static unsigned int table[256];
static unsigned char block[BLOCK];
static unsigned int result;

/* noipa keeps GCC from inlining or specialising crc32, so the loop in main makes real calls. */
__attribute__((noipa)) static unsigned int crc32(const unsigned char* data, unsigned int length) {
    unsigned int crc = 0xFFFFFFFFu;
    for (unsigned int i = 0; i < length; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

int main(void) {
    for (unsigned int n = 0; n < 256; n++) {
        unsigned int c = n;
        /* Eight shifts work out the remainder of one byte value, which crc32 then gets by a single
           lookup; n = 1 ends as 0x77073096. */
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    /* The xorshift state must not start at zero, which maps to itself and would fill the block
       with zeros. */
    unsigned int x = 1;
    for (int i = 0; i < BLOCK; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        block[i] = (unsigned char)x;
    }
    for (int r = 0; r < REPS; r++)
        result += crc32(block, BLOCK);
    printf("crc32 %08x\n", result);
    return 0;
}
