/* Matrix multiply kernel: C = A x B for 24 x 24 integer matrices; one call is 24^3
   multiply-accumulates. */
#include <stdio.h>

#ifndef REPS
#define REPS 1
#endif
#define N 24

static int a[N][N], b[N][N], c[N][N];

__attribute__((noipa)) static void kernel(void) {
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            /* A local sum means one store to c per element; it stays within 24 * 9 * 26 = 5616,
               far from overflow. */
            int sum = 0;
            for (int k = 0; k < N; k++)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

int main(void) {
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            a[i][j] = (i * 7 + j * 3) % 19 - 9;
            /* The remainder takes the sign of the dividend, so entries lie between -18 and 26: i =
               0, j = 1 gives -11 + 4 = -7. */
            b[i][j] = (i * 5 - j * 11) % 23 + 4;
        }
    for (int r = 0; r < REPS; r++)
        kernel();
    unsigned int checksum = 0;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++)
            checksum = (checksum << 5 | checksum >> 27) ^ (unsigned int)c[i][j];
    printf("matmul %08x\n", checksum);
    return 0;
}
