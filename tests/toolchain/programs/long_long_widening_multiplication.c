/* Multiplications of 32-bit operands widened to long long. */
#include <stdio.h>
/* Multiplies pairs of 32-bit values in 64 bits, with signed, unsigned, mixed and constant
   operands, and hashes the products into h by kind. One operand is widened before the
   multiplication, so the high half is kept. */
typedef long long ll;
typedef unsigned long long ull;
static ull h[4];
static void mix(int k, ull r) { h[k] = ((h[k] << 7) | (h[k] >> 57)) ^ r; }
int iv[] = {0, 1, -1, 2147483647, -2147483647 - 1, 65535, 65536, -65536, 123456789, -987654321};
unsigned uv[] = {0, 1, 4294967295u, 2147483648u, 65535, 65536, 3000000000u, 123456789};
int main(void) {
    int i, j;
    ll acc = 0;
    for (i = 0; i < 10; ++i)
        for (j = 0; j < 10; ++j) {
            mix(0, (ull)((ll)iv[i] * iv[j]));
            /* Over all pairs this adds up to the square of the sum of iv, whose sum is -864131998. */
            acc += (ll)iv[i] * iv[j];
        }
    for (i = 0; i < 10; ++i)
        for (j = 0; j < 8; ++j) {
            /* Both products have the same 64 bits; shifting one keeps them from cancelling in the
               xor. */
            mix(1, (ull)((ll)iv[i] * uv[j]) ^ (ull)uv[j] * iv[i] << 1);
            mix(2, (ull)uv[j] * uv[i % 8]);
        }
    for (i = 0; i < 10; ++i)
        mix(3, (ull)(iv[i] * 1000000LL) ^ (ull)(iv[i] * -3LL) ^ (ull)(iv[i] * 4294967295LL) ^
                   (ull)((ll)(short)iv[i] * (unsigned char)iv[i]));
    for (i = 0; i < 4; ++i) printf("%x%08x ", (unsigned)(h[i] >> 32), (unsigned)h[i]);
    printf("%x%08x\n", (unsigned)((ull)acc >> 32), (unsigned)acc);
    return 0;
}
