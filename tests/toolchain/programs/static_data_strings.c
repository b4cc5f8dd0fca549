/* Static data: string tables, char arrays, tentative definitions, two-dimensional tables,
   addresses into them, static locals. */
#include <stdio.h>
static const char *names[] = { "zero", "one", "two" };
static char buf[] = "hello";
static int counter;
int table[2][3] = { {1, 2, 3}, {4, 5, 6} };
int *mid = &table[1][1];
int next(void) { static int n = 10; return n++; }
int main(void) {
    buf[0] = 'j';
    counter += next(); counter += next();
    printf("%s %s %d %d %d %u", names[2], buf, counter, *mid, table[1][2], (unsigned)sizeof buf);
    return 0;
}
