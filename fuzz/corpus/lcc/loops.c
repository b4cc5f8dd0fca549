/* Fills a with squares less 3 and folds the even entries into the exit status. */
void __initialize__(void) {}
int a[16];
static int sq(int x) { return x * x; }
int main(void) {
    int s = 0;
    for (int i = 0; i < 16; i++) { a[i] = sq(i) - 3; if (a[i] & 1) continue; s += a[i] >> 1; }
    while (s > 100) s /= 3;
    do { s ^= 0x55; } while (s < 10);
    return s % 7;
}
