/* Structs passed and returned by value, nested initialisers with designators, unions read
   byte by byte, bit-fields of both signs, compound literals. */
#include <stdio.h>
#include <string.h>
/* Prints one line of fields separated by bars, taken from structures that were initialised
   statically, copied, or returned by value, and from a union and bit-fields. */
struct P { int x, y; };
struct R { struct P a, b; char name[8]; };
union U { int i; unsigned char b[4]; };
struct Bits { unsigned a : 3; int b : 5; unsigned c : 12; int d : 1; };
struct R gr = { {1, 2}, {3, 4}, "rect" };
/* The entry after the designator continues at index 2, so pts[2] is {7, 8} and pts[0] stays zero. */
struct P pts[3] = { [1] = {5, 6}, {7, 8} };
int *gp = &pts[2].y;
struct P mk(int x, int y) { struct P p; p.x = x; p.y = y; return p; }
int area(struct R r) { return (r.b.x - r.a.x) * (r.b.y - r.a.y); }
struct R grow(struct R r, int d) { r.a.x -= d; r.b.x += d; return r; }
int main(void) {
    struct P p = mk(3, 4), q = p; q.x += 10;
    printf("%d %d %d|", p.x, q.x, q.y);
    printf("%d %d %d %s|", pts[1].x, pts[2].y, *gp, gr.name);
    struct R r2 = grow(gr, 2);
    printf("%d %d %s|", area(gr), area(r2), r2.name);
    union U u; u.i = 0x11223344;
    printf("%x %x|", u.b[0], u.b[3]);
    struct Bits bt; memset(&bt, 0, sizeof bt);
    bt.a = 5; bt.b = -3; bt.c = 4000; bt.d = -1;
    /* Three bits hold 0 to 7, so 5 + 4 wraps to 1; b goes from -3 to -4. */
    bt.a += 4; bt.b--;
    printf("%u %d %u %d %u|", bt.a, bt.b, bt.c, bt.d, (unsigned)sizeof bt);
    struct P *lit = &(struct P){ 9, 10 };
    printf("%d", lit->x + lit->y);
    return 0;
}
