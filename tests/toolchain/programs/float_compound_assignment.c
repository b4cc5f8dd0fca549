/* X op= y done in floating point for bit-fields, unsigned, char, long long and float lvalues. */
#include <stdio.h>
struct B { unsigned a : 5; int b : 7; };
int main(void) {
    struct B s = {3, -5};
    s.a += 2.75; s.b *= 2.5;
    unsigned u = 3000000000u; u += 0.5; u -= 1e9;
    unsigned char c = 10; c *= 2.6;
    long long ll = 5; ll /= 2.0; 
    float f = 1.0f; f += 1e-8; f -= 2;
    double d = 7; d -= u; 
    printf("%d %d %u %d %d %d %d\n", s.a, s.b, u, c, (int)ll, (int)(f * 100), (int)(d / 1000));
    return 0;
}
