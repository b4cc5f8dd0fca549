/* The types of integer constants past 32 bits, and long long in struct layout. */
#include <stdio.h>
int main(void) {
    printf("%d %d %d %d %d %d %d %d\n", (int)sizeof(2147483647), (int)sizeof(2147483648),
           (int)sizeof(0xffffffff), (int)sizeof(0x100000000), (int)sizeof(1LL), (int)sizeof(1uLL),
           (int)sizeof(4294967295u), (int)sizeof(077777777777));
    printf("%d %d %d %d %d\n", -2147483648 < 0, 0xffffffffffffffff > 0, -1LL < 0, -1uLL > 0,
           9223372036854775807 > 0);
    printf("%d %d %d\n", (int)sizeof(long long), (int)_Alignof(long long),
           (int)sizeof(struct { char c; long long x; }));
    return 0;
}
