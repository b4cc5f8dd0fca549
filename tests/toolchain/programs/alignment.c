/* The 'aligned' attribute and _Alignas on variables, members and types: alignment, sizes,
   offsets, and where objects land, statics and locals alike. An 'aligned' written after a '*'
   belongs to that pointer type, as a typedef's does: exactly that alignment, smaller or larger. */
#include <stddef.h>
#include <stdio.h>

/* Prints the sizes, alignments and member offsets the compiler computes, then checks where objects
   really land: offset_in takes an address modulo the requested alignment, so 0 means well placed.
   File-scope objects, locals, recursive frames, parameters and pointers with their own alignment
   are covered. The values stored in the objects are printed too, so that overlapping storage would
   show. */
struct plain {
    int a;
};
/* The attribute on a typedef raises the alignment to 16 but leaves the size at 4. */
typedef struct plain aligned_plain __attribute__((aligned(16)));
typedef int int8 __attribute__((aligned(8)));
/* On a typedef the attribute can also lower the alignment, here below that of short. */
typedef short loose_short __attribute__((aligned(1)));
typedef int int2 __attribute__((aligned(2)));

/* On the struct itself the attribute also pads the size: one char takes 16 bytes here and 32 in
   the next struct. */
struct __attribute__((aligned(16))) before {
    char c;
};
struct after {
    char c;
} __attribute__((aligned(32)));
/* Offsets are x 16, d 20, e 24, f 32 and g 36; the end at 37 is rounded up to the struct's
   alignment of 16, making 48. */
struct members {
    char c;
    int x __attribute__((aligned(16)));
    char d;
    int8 e;
    _Alignas(8) char f;
    __attribute__((aligned(4))) char g;
};
/* x needs only 2-byte alignment, so it sits at offset 2 and the struct takes 6 bytes. */
struct loose {
    char c;
    int2 x;
};
union with_aligned {
    char c;
    short s __attribute__((aligned(32)));
};

/* The one-byte variables around the aligned ones make it less likely that an object is aligned by
   chance. */
char pad1 = 1;
int big __attribute__((aligned(64))) = 5;
char pad2 = 2;
_Alignas(16) char sixteen = 3;
_Alignas(double) char like_double;
static struct after table[3];
static char pad3;
static int by_type __attribute__((aligned(sizeof(double) * 4)));

/* p goes to offset 16, and d after it makes the size round up to 32. */
struct holds_aligned_pointer {
    char c;
    int* __attribute__((aligned(16))) p;
    char d;
};
int* __attribute__((aligned(16))) aligned_pointer;
/* Only the inner pointer type is aligned to 16; the outer pointer keeps its ordinary alignment. */
int* __attribute__((aligned(16)))* to_aligned_pointer = &aligned_pointer;
int* __attribute__((aligned(2))) loose_pointer;
char pad4;
char* const __attribute__((aligned(32))) const_aligned_pointer = 0;
typedef int* __attribute__((aligned(16))) aligned_int_pointer;

static int offset_in(const void* p, unsigned align) {
    return (int)((unsigned long)p % align);
}

/* Each level has its own over-aligned locals, so the frames must be aligned at every depth. */
static int depth(int n) {
    char before_it = (char)n;
    int local __attribute__((aligned(32))) = n * 3;
    struct before b = {(char)n};
    _Alignas(64) char line[40];
    line[0] = (char)n;
    line[39] = before_it;
    int ok = offset_in(&local, 32) == 0 && offset_in(&b, 16) == 0 && offset_in(line, 64) == 0;
    if (n > 0) ok = ok && depth(n - 1);
    /* Checked again after the recursive call, so a deeper frame that overwrote this one's locals
       would be noticed. */
    return ok && local == n * 3 && b.c == n && line[0] == n && line[39] == n;
}

/* The remainder is scaled by 100 to stand apart from the values: an aligned p gives 4 + 1 = 5,
   while one off by 8 would give 805. */
static int through_parameter(char c, int* __attribute__((aligned(32))) p) {
    return offset_in(&p, 32) * 100 + *p + c;
}

static int* __attribute__((aligned(16))) returned(int* p) {
    return p + 1;
}

static void pointers(void) {
    int x = 4;
    char pad = 1;
    int* __attribute__((aligned(64))) local = &x;
    struct holds_aligned_pointer h = {1, &x, 2};
    printf("pointers %d %d %d %d %d %d / %d %d %d\n", (int)__alignof__(aligned_pointer),
           (int)__alignof__(*to_aligned_pointer), (int)(__alignof__(to_aligned_pointer) < 16),
           (int)__alignof__(loose_pointer), (int)__alignof__(const_aligned_pointer),
           (int)__alignof__(aligned_int_pointer), (int)sizeof(struct holds_aligned_pointer),
           (int)_Alignof(struct holds_aligned_pointer),
           (int)offsetof(struct holds_aligned_pointer, p));
    printf("pointers placed %d %d %d %d / %d %d %d %d\n", offset_in(&aligned_pointer, 16),
           offset_in(&const_aligned_pointer, 32), offset_in(&local, 64), offset_in(&h.p, 16),
           *local, *h.p, h.c + h.d + pad + pad4, const_aligned_pointer == 0);
    /* The null pointer in the next call is never dereferenced, because __alignof__ does not
       evaluate its operand. */
    int pair[2] = {5, 6};
    printf("pointers passed %d %d %d\n", through_parameter(1, &x), *returned(pair),
           (int)__alignof__(*(int* __attribute__((aligned(8)))*)0));
}

int main(void) {
    struct plain s __attribute__((aligned(32))) = {7};
    struct members m = {1, 2, 3, 4, 5, 6};
    printf("typedefs %d %d / %d %d / %d %d\n", (int)sizeof(aligned_plain),
           (int)_Alignof(aligned_plain), (int)sizeof(int8), (int)_Alignof(int8),
           (int)sizeof(loose_short), (int)_Alignof(loose_short));
    printf("structs %d %d / %d %d / %d %d\n", (int)sizeof(struct before),
           (int)_Alignof(struct before), (int)sizeof(struct after), (int)_Alignof(struct after),
           (int)sizeof(union with_aligned), (int)_Alignof(union with_aligned));
    printf("members %d %d: %d %d %d %d %d\n", (int)sizeof(struct members),
           (int)_Alignof(struct members), (int)offsetof(struct members, x),
           (int)offsetof(struct members, d), (int)offsetof(struct members, e),
           (int)offsetof(struct members, f), (int)offsetof(struct members, g));
    printf("loose %d %d %d\n", (int)sizeof(struct loose), (int)_Alignof(struct loose),
           (int)offsetof(struct loose, x));
    /* __alignof__ is used here because it accepts variables, where standard _Alignof takes only a
       type. */
    printf("variables %d %d %d %d %d\n", (int)__alignof__(big), (int)__alignof__(sixteen),
           (int)__alignof__(like_double), (int)__alignof__(s), (int)sizeof s);
    /* All six are 0 when placed correctly; table[1] also needs the element size to be a multiple
       of 32. */
    printf("placed %d %d %d %d %d %d\n", offset_in(&big, 64), offset_in(&sixteen, 16),
           offset_in(&like_double, 8), offset_in(table, 32), offset_in(&table[1], 32),
           offset_in(&by_type, 32));
    printf("local %d %d %d\n", offset_in(&s, 32), s.a, (int)sizeof table);
    printf("values %d %d %d %d %d %d / %d %d %d\n", m.c, m.x, m.d, m.e, m.f, m.g, big, sixteen,
           pad1 + pad2 + pad3);
    /* Runs six nested frames, n from 5 down to 0, and prints 1 only if every one of them passes. */
    printf("recursion %d\n", depth(5));
    pointers();
    return 0;
}
