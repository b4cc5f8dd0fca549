/* Integer matrix multiply: C = A x B for 24 x 24 matrices, then a checksum of C. */
#include <stdio.h>

#define N 24

static int a[N][N], b[N][N], c[N][N];

int main(void) {
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            a[i][j] = (i * 7 + j * 3) % 19 - 9;
            /* The remainder takes the sign of the dividend, so entries can be negative: b[0][1] is
               -11 + 4 = -7. */
            b[i][j] = (i * 5 - j * 11) % 23 + 4;
        }
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            /* Entries stay within -9..9 and -18..26, so a sum never exceeds 24 * 9 * 26 = 5616 in
               magnitude. */
            int sum = 0;
            for (int k = 0; k < N; k++)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    int trace = 0;
    unsigned int checksum = 0;
    for (int i = 0; i < N; i++) {
        trace += c[i][i];
        /* Rotating left by 5 bits before each XOR makes the result depend on the order of the
           entries. */
        for (int j = 0; j < N; j++)
            checksum = (checksum << 5 | checksum >> 27) ^ (unsigned int)c[i][j];
    }
    printf("matmul %dx%d: c[0][0]=%d c[%d][%d]=%d trace=%d\n", N, N, c[0][0], N - 1, N - 1,
           c[N - 1][N - 1], trace);
    printf("checksum %08x\n", checksum);
    return 0;
}
