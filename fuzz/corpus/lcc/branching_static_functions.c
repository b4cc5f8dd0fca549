/* Static functions with early returns, continue, break and a conditional update, called from main
   on one small array. */
void __initialize__(void) {}
static int calls;
static int clamp(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
static unsigned char saturate(int v) {
    if (v > 255) return 255;
    else if (v < 0) return 0;
    return v;
}
static int sum(const int* a, int n) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        if (a[i] < 0) continue;
        /* Ends the whole sum: in main's array 95 stops it at 4 + 50 + 9 = 63, and the final 3 is
           not added. */
        if (a[i] > 90) break;
        s += clamp(a[i], 0, 50);
    }
    return s;
}
static unsigned digits(unsigned v) {
    unsigned n = 0;
    /* The body runs once even for 0, so digits(0) is 1; digits(123456) is 6. */
    do {
        n++;
        v /= 10;
    } while (v);
    return n;
}
static void note(int* p, int v) {
    if (v == 0) return;
    *p += v;
    calls++;
}
static int find(const int* a, int n, int x) {
    for (int i = 0; i < n; i++)
        if (a[i] == x) return i;
    return -1;
}
int main(void) {
    int a[6] = {4, -2, 70, 9, 95, 3};
    int t = 0;
    for (int i = 0; i < 6; i++) {
        note(&t, clamp(a[i], -1, 8));
        if (saturate(a[i] * 4) > 200 && clamp(i, 0, 3)) t += digits((unsigned)a[i]);
    }
    int s = sum(a, 6);
    return t + s * 3 + (calls ? find(a, 6, 9) : clamp(s, 0, 1)) + digits(123456u);
}
