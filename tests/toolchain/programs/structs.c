/* Structures, unions, enumerations, bit-fields, typedefs; structures by value. */
#include <stdio.h>
#include <stdlib.h>

/* Builds small aggregates, copies them, passes them by value and by pointer, and prints their
   fields, so that a wrong copy, offset or bit width changes the output. Functions that take a
   structure by value change only their own copy, and the caller sees the change through the
   returned one; move writes to the caller's object. The nodes made by push belong to main, which
   frees them. */
enum color { RED, GREEN = 5, BLUE, LAST = BLUE + 10 };

typedef struct {
    int x, y;
} point;

typedef struct {
    point min, max;
    char name[8];
} rect;

struct node {
    int value;
    struct node* next;
};

union word {
    unsigned int u;
    unsigned char bytes[4];
    short halves[2];
};

struct flags {
    unsigned int ready : 1;
    unsigned int mode : 3;
    int delta : 5;
    unsigned int count : 12;
    unsigned char tag;
};

struct mixed {
    char c;
    int i;
    short s;
    char tail[3];
};

static point make_point(int x, int y) {
    point p;
    p.x = x;
    p.y = y;
    return p;
}

static point add_points(point a, point b) {
    a.x += b.x;
    a.y += b.y;
    return a;
}

static int area(rect r) {
    return (r.max.x - r.min.x) * (r.max.y - r.min.y);
}

static rect grow(rect r, int by) {
    r.min.x -= by;
    r.min.y -= by;
    r.max.x += by;
    r.max.y += by;
    r.name[0] = 'G';
    return r;
}

static void move(point* p, int dx) {
    p->x += dx;
}

static struct node* push(struct node* head, int value) {
    struct node* n = malloc(sizeof *n);
    n->value = value;
    n->next = head;
    return n;
}

int main(void) {
    printf("%d %d %d %d\n", RED, GREEN, BLUE, LAST);
    enum color c = BLUE;
    printf("%d\n", c == 6);

    point a = make_point(1, 2), b = {10, 20};
    point s = add_points(a, b);
    printf("%d %d\n", s.x, s.y);
    move(&s, 5);
    point copy;
    copy = s;
    s.x = 0;
    printf("%d %d %d\n", copy.x, copy.y, s.x);

    rect r = {{0, 0}, {4, 3}, "box"};
    rect g = grow(r, 2);
    printf("%d %d %s %s %d\n", area(r), area(g), r.name, g.name, g.min.x);
    rect* rp = &g;
    rp->max.y = 100;
    printf("%d %d\n", rp->max.y, (*rp).min.y);

    rect table[3];
    for (int i = 0; i < 3; i++) {
        table[i] = r;
        table[i].max.x = i * 10;
    }
    /* Copies the whole element, nested points and name included, so table[1].max.x goes from 10 to
       20. */
    table[1] = table[2];
    printf("%d %d %d\n", table[0].max.x, table[1].max.x, table[2].max.y);

    struct node* list = 0;
    for (int i = 1; i <= 5; i++)
        list = push(list, i * i);
    int total = 0;
    /* Multiplying by 3 makes the sum depend on order: the list runs 25, 16, 9, 4, 1, and total
       goes 25, 91, 282, 850, 2551. */
    for (struct node* n = list; n; n = n->next)
        total = total * 3 + n->value;
    printf("list %d\n", total);
    while (list) {
        /* The link must be read before free, since the node may not be touched afterwards. */
        struct node* next = list->next;
        free(list);
        list = next;
    }

    union word w;
    w.u = 0x11223344;
    /* The bytes depend on byte order: on a little-endian machine bytes[0] is 44, bytes[3] is 11
       and halves[0] is 3344. */
    printf("%x %x %x %x\n", w.bytes[0], w.bytes[3], w.halves[0], (unsigned)sizeof w);
    w.bytes[1] = 0xFF;
    printf("%x\n", w.u);

    struct flags f = {0};
    f.ready = 1;
    f.mode = 5;
    f.delta = -9;
    f.count = 4095;
    f.tag = 'q';
    printf("%u %u %d %u %c\n", f.ready, f.mode, f.delta, f.count, f.tag);
    /* Each update leaves its field's range: mode keeps three bits, so 9 becomes 1, and count keeps
       twelve, so 4096 becomes 0. For delta, -19 is below the five-bit minimum of -16; wrapping
       modulo 32 gives 13. */
    f.mode += 4;
    f.delta -= 10;
    f.count++;
    printf("%u %d %u %d\n", f.mode, f.delta, f.count, f.ready + f.mode);

    struct mixed mx = {'a', 1 << 20, -2, {1, 2, 3}};
    struct mixed my = mx;
    my.tail[2] = 9;
    printf("%c %d %d %d %d\n", my.c, my.i, my.s, mx.tail[2], my.tail[2]);
    return 0;
}
