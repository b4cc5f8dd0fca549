/* Unnamed bit-fields take their bits but leave a structure's or union's alignment alone: the
   sizes, alignments and offsets of structures around them, and members read and written beside
   them, in static and automatic objects. */
#include <stdio.h>
#include <string.h>

struct Lead { int : 3; short m[4]; };
struct Tail { char c; int : 5; };
struct Between { char c; int : 5; char d; };
union Alone { int : 3; char c; };
struct Wide { char c; long long : 9; char d; };
struct Crossing { short s; int : 20; char d; };
struct NamedFirst { int b : 3; char c; };
struct TwoUnits { char c; int : 30; int : 4; };
struct Zero { char c; int : 0; char d; };

#define SHOW(T) printf("%s %d %d|", #T, (int)sizeof(T), (int)_Alignof(T))

struct Lead gl = { { 1, -2, 3, -4 } };
struct Between gb[3] = { { 'a', 'b' }, { 'c', 'd' }, { 'e', 'f' } };

int main(void) {
    SHOW(struct Lead);
    SHOW(struct Tail);
    SHOW(struct Between);
    SHOW(union Alone);
    SHOW(struct Wide);
    SHOW(struct Crossing);
    SHOW(struct NamedFirst);
    SHOW(struct TwoUnits);
    SHOW(struct Zero);
    printf("\n%d %d %d %d\n", (int)__builtin_offsetof(struct Between, d),
           (int)__builtin_offsetof(struct Crossing, d), (int)__builtin_offsetof(struct Zero, d),
           (int)__builtin_offsetof(struct Lead, m));

    struct Lead l = gl;
    l.m[3] += 10;
    struct Between b[2];
    memset(b, 0, sizeof b);
    b[1].c = 'x';
    b[1].d = 'y';
    struct Wide w = { 7, 9 };
    w.d++;
    struct TwoUnits t = { 5 };
    printf("%d %d %d %d|%c%c %c%c|%c%c%c|%d %d|%d\n", l.m[0], l.m[1], l.m[2], l.m[3], b[1].c,
           b[1].d, gb[2].c, gb[2].d, gb[0].c, gb[1].d, gb[2].d, w.c, w.d, t.c);
    return 0;
}
