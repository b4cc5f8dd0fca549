/* Scales a struct passed by value, then switches on signed and unsigned 64-bit values derived from
   it. */
void __initialize__(void) {}
struct V { double x, y; float w; };
static struct V scale(struct V v, double k) { v.x *= k; v.y /= k; v.w += (float)k; return v; }
static int kind(long long v) {
    switch (v) {
    case 0: return 1;
    case -1: return 2;
    case 0x100000000LL: return 3;
    case 0x7FFFFFFFFFFFFFFFLL: return 4;
    default: return v < 0 ? -1 : 0;
    }
}
static int ukind(unsigned long long v) {
    switch (v) { case 1: case 2: return 5; case 3: return 6; case 4: return 7; case 0xFFFFFFFF00000000ULL: return 8; }
    return 9;
}
int main(void) {
    struct V v = { 1.5, -2.0, 0.25f };
    struct V s = scale(v, 4.0);
    /* s.y is -0.5 and truncates to 0 before the shift, so kind(x) gives 1 and ukind(x) reaches its
       final 9. */
    long long x = (long long)(int)s.y << 32;
    return kind(x) + kind(-1) + ukind((unsigned long long)x) + ukind(3) + (s.x > s.w ? 1 : 0);
}
