/* Static and global data with initialisers; designated initialisers and compound literals. */
#include <stdio.h>
#include <string.h>

/* Objects are filled by their initialisers alone, and main prints them in one fixed sequence. Some
   lines depend on earlier writes: counter prints as 7, is raised through counter_ptr and prints
   again as 8, and greeting is copied to buffer before its first letter changes. Several
   initialisers store the address of another object or function, so printing through them also
   checks those addresses. */
struct entry {
    const char* name;
    int value;
    int (*handler)(int);
};

static int twice(int v) {
    return v * 2;
}
static int negate(int v) {
    return -v;
}

int counter = 7;
int zeroed;
static int primes[] = {2, 3, 5, 7, 11, 13};
/* The five elements without an initialiser are zero, so the sum over all eight is 6. */
static int partial[8] = {1, 2, 3};
static short shorts[4] = {-1, 300, -32768, 32767};
static unsigned char bytes[] = {255, 0, 128, 'A'};
static char greeting[] = "hello";
static char padded[10] = "hi";
static const char* message = "static string";
static const char* names[] = {"zero", "one", "two"};
/* Points at 5, and past below at 11, so their difference prints as 2 elements, not bytes. */
static int* prime_ptr = &primes[2];
static int* past = primes + 4;
static int* counter_ptr = &counter;
static int (*op)(int) = twice;
static int (*ops[])(int) = {twice, negate, 0};
static int grid[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8}};
static struct entry table[] = {
    {"double", 21, twice},
    {"negate", 5, negate},
    {"none", 0, 0},
};
static struct {
    char tag;
    int values[3];
    struct {
        short a, b;
    } pair;
} nested = {'n', {10, 20, 30}, {-4, 4}};
/* Order in the list does not matter: the array reads 0 10 20 0 40 0. */
static int designated[6] = {[4] = 40, [1] = 10, [2] = 20};
static struct entry picked = {.value = 99, .name = "picked"};
static char matrix_names[2][6] = {"left", "right"};
static const int* const const_ptr = &primes[5];

static int next_id(void) {
    static int id = 100;
    return id++;
}

static int sum(const int* v, int n) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += v[i];
    return s;
}

struct pt {
    int x, y;
};

static int dot(struct pt a, struct pt b) {
    return a.x * b.x + a.y * b.y;
}

int main(void) {
    printf("%d %d %d %d\n", counter, zeroed, sum(primes, 6), sum(partial, 8));
    printf("%d %d %d %d\n", shorts[0], shorts[1], shorts[2], shorts[3]);
    printf("%d %d %d %c\n", bytes[0], bytes[1], bytes[2], bytes[3]);
    printf("%s %s %d %d %d\n", greeting, padded, padded[5], (int)sizeof greeting,
           (int)sizeof padded);
    printf("%s %s %s\n", message, names[2], names[0]);
    printf("%d %d %d\n", *prime_ptr, *past, (int)(past - prime_ptr));
    *counter_ptr += 1;
    printf("%d %d %d %d\n", counter, op(8), ops[1](8), ops[2] == 0);
    for (int r = 0; r < 3; r++)
        printf("%d%d%d ", grid[r][0], grid[r][1], grid[r][2]);
    printf("\n");
    /* The last entry has a null handler, which must be tested before the call; it prints -1. */
    for (int i = 0; i < 3; i++)
        printf("%s:%d ", table[i].name, table[i].handler ? table[i].handler(table[i].value) : -1);
    printf("\n%c %d %d %d\n", nested.tag, nested.values[2], nested.pair.a, nested.pair.b);
    for (int i = 0; i < 6; i++)
        printf("%d ", designated[i]);
    printf("%s %d %d\n", picked.name, picked.value, picked.handler == 0);
    printf("%s %s %d\n", matrix_names[0], matrix_names[1], *const_ptr);

    /* Separate statements fix the order of the calls, which argument evaluation would not: 100,
       101, then 102. */
    int a = next_id();
    int b = next_id();
    printf("%d %d %d\n", a, b, next_id());

    /* The 1 follows the designator, so it lands in local[4]. */
    int local[5] = {[3] = 3, 1};
    struct pt p = {.y = 2, .x = 1};
    char word[] = {'o', 'k', 0};
    printf("%d %d %d %d %d %s\n", local[0], local[3], local[4], p.x, p.y, word);
    int* lit = (int[]){4, 5, 6};
    printf("%d %d\n", lit[0] + lit[2], dot((struct pt){3, 4}, (struct pt){.x = 5, .y = 6}));

    static char buffer[16];
    strcpy(buffer, greeting);
    greeting[0] = 'j';
    printf("%s %s\n", buffer, greeting);
    return 0;
}
