/* Flexible array members initialised in objects of static storage: the struct's size is unchanged
   and the elements follow it in memory. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

struct ints {
    int n;
    int a[];
};

/* The elements start at offset 2, directly after len, and sizeof is 2 however long the string is. */
struct text {
    short len;
    char s[];
};

/* The alignment of double puts padding after tag, and that padding counts in sizeof although the
   elements do not. */
struct wide {
    char tag;
    double d[];
};

struct ints numbers = {4, {10, 20, 30, 40}};
static struct text greeting = {5, "hello"};
static struct text braced = {2, {"hi"}};
struct wide values = {'w', {1.5, -2.25, 1e10}};
/* No elements are given here, so n does not describe the array and this object must not be passed
   to sum. */
struct ints none = {7};
struct ints empty = {8, {}};
/* The highest index sets the length at three elements; a[1] is not named and becomes 0. */
static struct ints designated = {.a = {[2] = 3, [0] = 1}, .n = 3};
static const int after = 12345;

/* Relies on n being no larger than the number of elements stored. */
static int sum(const struct ints* p) {
    int s = 0;
    for (int i = 0; i < p->n; ++i)
        s += p->a[i];
    return s;
}

int main(void) {
    static struct ints local = {3, {7, 8, 9}};
    /* An automatic object cannot initialise the flexible member, so only n is set. */
    struct ints automatic = {2};
    printf("sizes %d %d %d\n", (int)sizeof numbers, (int)sizeof greeting, (int)sizeof values);
    printf("offsets %d %d %d\n", (int)offsetof(struct ints, a), (int)offsetof(struct text, s),
           (int)offsetof(struct wide, d));
    printf("numbers %d: %d %d %d %d sum %d\n", numbers.n, numbers.a[0], numbers.a[1], numbers.a[2],
           numbers.a[3], sum(&numbers));
    printf("greeting %d '%s' %d\n", greeting.len, greeting.s, (int)strlen(greeting.s));
    printf("braced %d '%s'\n", braced.len, braced.s);
    printf("values %c %g %g %g\n", values.tag, values.d[0], values.d[1], values.d[2]);
    printf("none %d empty %d\n", none.n, empty.n);
    printf("designated %d: %d %d %d\n", designated.n, designated.a[0], designated.a[1],
           designated.a[2]);
    printf("local %d sum %d automatic %d\n", local.n, sum(&local), automatic.n);
    local.a[1] = 100;
    numbers.a[3] = -1;
    /* The writes must reach the stored elements: the sums become 7 + 100 + 9 = 116 and 10 + 20 +
       30 - 1 = 59. */
    printf("changed %d %d after %d\n", sum(&local), sum(&numbers), after);
    return 0;
}
