/* CRC-32 (the reflected polynomial 0xEDB88320 of Ethernet, zip and PNG), table driven, over the
   standard check string and over a 4 KiB block of generated data. */
#include <stdio.h>
#include <string.h>

static unsigned int table[256];

static void make_table(void) {
    for (unsigned int n = 0; n < 256; n++) {
        unsigned int c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
}

static unsigned int crc32(const unsigned char* data, unsigned int length) {
    unsigned int crc = 0xFFFFFFFFu;
    for (unsigned int i = 0; i < length; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

#define BLOCK 4096
static unsigned char block[BLOCK];

int main(void) {
    const char* check = "123456789";
    make_table();
    unsigned int x = 1;
    for (int i = 0; i < BLOCK; i++) {
        /* xorshift32 */
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        block[i] = (unsigned char)x;
    }
    printf("crc32(\"%s\") = %08x (expected cbf43926)\n", check,
           crc32((const unsigned char*)check, (unsigned int)strlen(check)));
    printf("crc32 of %d bytes = %08x\n", BLOCK, crc32(block, BLOCK));
    return 0;
}
