/* Pointers, arrays, strings and function pointers. */
#include <stdio.h>

/* Small helpers and main exercise pointer arithmetic, pointers to rows, double pointers, string
   edits in place and calls through function pointers, printing each group of results. Later groups
   reuse earlier state: a keeps its squares, and x and y keep their swapped values, so moving a
   block can change what follows. */
static int add(int a, int b) {
    return a + b;
}
static int sub(int a, int b) {
    return a - b;
}
static int mul(int a, int b) {
    return a * b;
}

typedef int (*binary_op)(int, int);

static binary_op pick(char c) {
    switch (c) {
    case '+': return add;
    case '-': return sub;
    default: return mul;
    }
}

static int apply(int (*op)(int, int), int a, int b) {
    return op(a, b);
}

static void swap(int* a, int* b) {
    int t = *a;
    *a = *b;
    *b = t;
}

static int sum_matrix(int rows, int m[][4]) {
    int s = 0;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < 4; c++)
            s += m[r][c] * (r + 1);
    return s;
}

static void reverse(char* s) {
    char* e = s;
    while (*e)
        e++;
    /* e is decremented before the comparison, so it steps off the terminator before the first
       swap, and the ends then move inward until they meet or cross. */
    while (s < --e) {
        char t = *s;
        *s++ = *e;
        *e = t;
    }
}

static int count_char(const char* s, char c) {
    int n = 0;
    for (const char* p = s; *p; p++)
        n += *p == c;
    return n;
}

int main(void) {
    int a[10];
    for (int i = 0; i < 10; i++)
        a[i] = i * i;
    int* p = a;
    int* q = &a[9];
    printf("%d %d %d %d\n", *p, *(p + 3), q[-2], (int)(q - p));
    p += 4;
    /* p is at a[4], so first is 16; second is 25 after the step, and --p returns to 16 for third. */
    int first = *p++;
    int second = *p;
    int third = *--p;
    printf("%d %d %d %d\n", first, second, third, p[1]);
    printf("%d %d %d\n", p < q, p == a + 4, q >= p);
    int x = 1, y = 2;
    swap(&x, &y);
    printf("%d %d\n", x, y);

    int m[3][4];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = r * 10 + c;
    int(*row)[4] = m + 1;
    printf("%d %d %d %d\n", sum_matrix(3, m), (*row)[2], row[1][3], *(*(m + 2) + 1));

    int* pp_target = &x;
    int** pp = &pp_target;
    **pp = 42;
    *pp = &y;
    **pp += 1;
    /* x became 42 through pp; then pp_target was pointed at y, which rose from 1 to 2. */
    printf("%d %d\n", x, y);

    char text[] = "hello, world";
    reverse(text);
    printf("%s %d %d\n", text, count_char(text, 'l'), (int)sizeof text);
    const char* words[] = {"alpha", "beta", "gamma", "delta"};
    for (int i = 0; i < 4; i++)
        printf("%c%s ", words[i][0] - 32, words[i] + 1);
    printf("%c\n", "xyz"[1]);

    binary_op ops[3] = {add, sub, mul};
    for (int i = 0; i < 3; i++)
        printf("%d ", ops[i](7, 3));
    printf("%d %d %d\n", pick('+')(2, 3), (*pick('-'))(2, 3), apply(pick('*'), 6, 7));
    printf("%d %d\n", ops[0] == add, ops[1] != add);

    void* v = a;
    int* back = (int*)v;
    /* bytes[0] is the lowest-addressed byte of the int 4, so it prints 4 on a little-endian
       target. */
    unsigned char* bytes = (unsigned char*)&a[2];
    printf("%d %d\n", back[3], bytes[0]);
    char buf[8];
    char* w = buf;
    *w++ = 'o';
    *w++ = 'k';
    *w = 0;
    printf("%s\n", buf);
    int* null = 0;
    printf("%d %d\n", null == 0, !null);
    return 0;
}
