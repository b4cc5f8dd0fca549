/* Passes a struct by value through move, then updates pts[1] through pp. */
void __initialize__(void) {}
struct P { int x, y; unsigned f : 3; char name[6]; };
union U { int i; short h[2]; };
typedef struct P P;
P pts[3] = { { 1, 2, 3, "ab" }, [2] = { .y = 7, .name = "z" } };
P *pp = &pts[1];
/* f holds 3 bits, so 3 becomes 4 but 7 would wrap to 0. */
P move(P p, int d) { p.x += d; p.f = p.f + 1; return p; }
int main(void) {
    union U u = { 0x12345678 };
    P q = move(pts[0], 4);
    pp->x = q.x + u.h[1];
    return pp->x + q.f + sizeof(P);
}
