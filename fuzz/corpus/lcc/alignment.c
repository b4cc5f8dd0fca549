/* Small program that applies alignment attributes to types, members, globals and locals and
   returns a sum that depends on them. */
typedef int int8 __attribute__((aligned(8)));
struct __attribute__((aligned(16))) a { char c; };
struct m { char c; int x __attribute__((aligned(16))); _Alignas(8) char f; int8 e; } __attribute__((aligned(32)));
int big __attribute__((aligned(64))) = 5;
_Alignas(double) char d;
int main(void) {
    int local __attribute__((aligned(32))) = 3;
    struct m s = {1, 2, 3, 4};
    _Alignas(16) char line[9];
    /* The struct's own attribute makes this 32. */
    line[8] = (char)_Alignof(struct m);
    return local + s.x + big + line[8] + (int)__alignof__(local) + (int)sizeof(struct a);
}
