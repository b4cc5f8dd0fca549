/* Declarators, typedefs, storage classes and scopes. */
#include <stdio.h>

typedef unsigned int uint;
typedef uint count_t;
typedef int vector3[3];
typedef int (*callback)(int);
/* Naming the type before the struct is complete lets its own members be declared as tree pointers. */
typedef struct tree tree;
struct tree {
    int key;
    tree* left;
    tree* right;
};

extern int shared;
int shared = 3;
static int hidden = 4;

static int inc(int v) {
    return v + 1;
}
static int dec(int v) {
    return v - 1;
}

/* A function returning a pointer to a function. */
static int (*choose(int up))(int) {
    /* Both functions decay to pointers of the returned type, so the result can be called directly,
       as in choose(0)(1), which is 0. */
    return up ? inc : dec;
}

/* A pointer to an array, and an array of pointers to functions. */
static int first_of(int (*rows)[3]) {
    /* rows points to whole rows, so rows[1] steps over three ints; the test data gives 1 + 4 = 5. */
    return (*rows)[0] + rows[1][0];
}
static int (*const table[2])(int) = {inc, dec};

static int depth(const tree* t) {
    if (!t) return 0;
    int l = depth(t->left), r = depth(t->right);
    return 1 + (l > r ? l : r);
}

/* Follows the address of the link rather than the node, so an empty tree needs no special case.
   Equal keys go right. The new node's own links must already be null. */
static void insert(tree** slot, tree* n) {
    while (*slot)
        slot = n->key < (*slot)->key ? &(*slot)->left : &(*slot)->right;
    *slot = n;
}

/* Visits the keys in ascending order and shifts acc by a factor of 7 at each, so a wrong order
   changes the result. The first three keys give 20, 170 and 1230. */
static int walk(const tree* t, int acc) {
    if (!t) return acc;
    acc = walk(t->left, acc);
    acc = acc * 7 + t->key;
    return walk(t->right, acc);
}

int main(void) {
    count_t c = 5;
    vector3 v = {1, 2, 3};
    callback cb = choose(1);
    printf("%u %d %d %d %d\n", c, v[2], cb(1), choose(0)(1), table[1](table[0](9)));
    int rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    printf("%d\n", first_of(rows));

    int x = 1;
    {
        int x = 2;
        {
            int x = 3;
            /* The innermost x hides the outer two; as each block closes, the next one out is
               visible again, giving 3 2 1. */
            printf("%d ", x);
        }
        printf("%d ", x);
    }
    printf("%d %d %d\n", x, shared, hidden);

    register int r = 10;
    auto int au = 20;
    const int k = 30;
    volatile int vol = 40;
    vol += r + au + k;
    printf("%d\n", vol);

    unsigned u = 7;
    signed s = -7;
    short int si = -2;
    long int li = 100000;
    unsigned long ul = 3000000000ul;
    unsigned short us = 65535;
    signed char sc = -128;
    printf("%u %d %d %ld %lu %u %d\n", u, s, si, li, ul, us, sc);

    tree nodes[7];
    int keys[7] = {50, 30, 70, 20, 40, 60, 80};
    tree* root = 0;
    for (int i = 0; i < 7; i++) {
        nodes[i].key = keys[i];
        /* Cleared before the insert, which leaves these links alone; depth and walk stop at null. */
        nodes[i].left = nodes[i].right = 0;
        insert(&root, &nodes[i]);
    }
    printf("%d %d\n", depth(root), walk(root, 0));

    int n = 3;
    int later;
    later = n * 2;
    int declared_after_statement = later + 1;
    /* Adds 0, 27 and 48 to 7 and stops when i is 9 and j is 7, giving 82. */
    for (int i = 0, j = 10; i < j; i += 3, j--)
        declared_after_statement += i * j;
    printf("%d\n", declared_after_statement);

    char* strings[2];
    char one[] = "one", two[] = "two";
    strings[0] = one;
    strings[1] = two;
    char** sp = strings;
    /* Moves sp to the second string before reading it; the printf below steps back and reads the
       'o' of "one". */
    const char* second = *++sp;
    printf("%s %c\n", second, **--sp);
    return 0;
}
