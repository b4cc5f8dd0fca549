/* Initialises flexible array members statically and returns a sum of their elements. */
struct s {
    int n;
    int a[];
};
struct t {
    short n;
    char c[];
};
struct s x = {3, {1, 2, 3}};
static struct t y = {2, "ab"};
int main(void) {
    static struct s z = {.a = {[4] = 5}, .n = 5};
    return x.a[2] + y.c[1] + z.a[4];
}
