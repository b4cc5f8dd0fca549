/* Array initialisers whose elements are integer constants, with designators that go back over
   them, nested and flexible arrays, conversions, and local and static arrays. */
#include <stdio.h>

/* overriding elements and eliding braces are what is tested */
#pragma GCC diagnostic ignored "-Woverride-init"
#pragma GCC diagnostic ignored "-Wmissing-braces"

struct F {
    int n;
    int a[];
};
struct F f = {3, {7, 8, 9}};
int t1[5] = {1, 2, 3, [1] = 9, 8};
int t2[][3] = {1, 2, 3, 4, 5, [3][1] = 6};
unsigned char t3[] = {255, 256, -1, 'a', 1 + 2, 300 - 45};
short t4[4] = {[2] = 5, 6};
long long t5[] = {1, 0x100000000LL, -1, 1u};
_Bool t6[] = {0, 2, 1};
char t7[2][4] = {{1, 2}, "abc"};
const int t8[] = {sizeof(int), 3, (int)2.5};
int* p9[] = {0, &t1[2]};
int t10[3] = {1, 2};
enum E { A = 3, B };
enum E t11[] = {A, B, 9};
struct S {
    int a;
    int b[3];
} t12[] = {{1, {2, 3}}, 4, 5, 6, 7, [3] = {.b = {8, 9, 10}}};
int main(void) {
    static int s1[] = {4, 5, 6};
    int l1[4] = {1, 2, [3] = 4};
    int l2[] = {5, 6, 7, 8};
    unsigned char l3[3] = {1, 2, 300};
    int l4[2][2] = {1, 2, 3};
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += f.a[i] + s1[i];
    for (int i = 0; i < 5; ++i)
        sum += t1[i] * (i + 1);
    printf("%d %d %d %d %d %d\n", sum, t2[3][1], t2[1][2], (int)sizeof t2, t3[1], t3[2]);
    printf("%d %d %d %lld %d %d %d\n", t4[2], t4[3], (int)sizeof t5, t5[1], t6[1], t7[1][2], t8[2]);
    printf("%d %d %d %d %d %d %d %d\n", p9[1] == &t1[2], t10[2], t11[1], t12[1].a, t12[1].b[2],
           t12[3].b[1], l1[3] + l2[3], l3[2] + l4[1][1]);
    return 0;
}
