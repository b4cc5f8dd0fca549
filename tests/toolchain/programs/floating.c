/* float and double: arithmetic, compares (NaN included), every conversion to and from the integer
   types, floating objects in structs, arrays and initialised data, and floating arguments and
   results mixed with ints. Values are printed as their exact bit patterns (and integers), so the
   output does not depend on how the C library formats a double. */
#include <stdio.h>

/* A variable, not a literal, so 1.0 / zero and zero / zero are not constant expressions; they give
   infinity and NaN. */
static double zero = 0.0;

/* On a little-endian machine w[1] holds the sign, the exponent and the top of the fraction, and
   w[0] the rest of the fraction. */
static unsigned high_word(double d) {
    union {
        double d;
        unsigned w[2];
    } u;
    u.d = d;
    return u.w[1];
}
static unsigned low_word(double d) {
    union {
        double d;
        unsigned w[2];
    } u;
    u.d = d;
    return u.w[0];
}
static unsigned float_bits(float f) {
    union {
        float f;
        unsigned u;
    } u;
    u.f = f;
    return u.u;
}

/* A double as its two words, or "nan" whatever its payload (machines differ there). */
static void show(const char* label, double d) {
    /* NaN is the only value that differs from itself, so this test needs no library call. */
    if (d != d)
        printf(" %s=nan", label);
    else
        printf(" %s=%08x:%08x", label, high_word(d), low_word(d));
}
static void show_float(const char* label, float f) {
    if (f != f)
        printf(" %s=nan", label);
    else
        printf(" %s=%08x", label, float_bits(f));
}

/* The table mixes signed zeros, the smallest denormal (4.9e-324), values near both ends of the
   range and 0.4999999999999999, just below one half. */
static double doubles[] = {0.0,       -0.0,       1.0,   -1.5,  0.1,      0.2,
                           1.0 / 3.0, 3.0e8,      -7.25, 1e300, 1e-300,   4.9e-324,
                           2.5e-308,  123456.789, 1e16,  -1e-5, 16777217, 0.4999999999999999};
/* The cast makes the count an int, so comparing it with i and taking % with it stay signed. */
#define DOUBLE_COUNT (int)(sizeof doubles / sizeof doubles[0])

static void double_arithmetic(void) {
    for (int i = 0; i < DOUBLE_COUNT; i++) {
        /* 7 and 18 have no common factor, so the index visits each element exactly once as b. Both
           zeros therefore become divisors: at i = 15, -1e-5 / 0.0 is minus infinity, and at i =
           10, 1e-300 / -0.0 is too. Changing the table's length can break this pairing. */
        double a = doubles[i], b = doubles[(i * 7 + 3) % DOUBLE_COUNT];
        printf("d%d", i);
        show("a", a);
        show("+", a + b);
        show("-", a - b);
        show("*", a * b);
        show("/", a / b);
        show("neg", -a);
        show("chain", (a * b + a) / (b - 0.5) - a * a);
        printf("\n");
    }
    double inf = 1.0 / zero;
    printf("special");
    show("inf", inf);
    show("-inf", -inf);
    show("0/0", zero / zero);
    show("inf-inf", inf - inf);
    show("1/-inf", 1.0 / -inf);
    /* Doubling the largest finite double overflows to infinity. Halving the smallest denormal, on
       the next line, is a tie between it and zero, and goes to the even one, zero. */
    show("max*2", 1.7976931348623157e308 * 2.0);
    show("denormal/2", 4.9e-324 / 2.0);
    printf("\n");
}

/* 1e-38f and 1.4e-45f are denormal as floats, and 16777216.0f is 2^24, from where adding 1 can be
   lost. */
static float floats[] = {0.0f,  -0.0f,  1.0f,     -1.5f,  0.1f,       1.0f / 3.0f, 16777216.0f,
                         3e38f, 1e-38f, 1.4e-45f, -7.25f, 1234.5678f, 0.33333334f, 65504.0f};
#define FLOAT_COUNT (int)(sizeof floats / sizeof floats[0])

static void float_arithmetic(void) {
    for (int i = 0; i < FLOAT_COUNT; i++) {
        /* As with the doubles, 5 shares no factor with the 14 elements, so each one is used once
           as the right operand. */
        float a = floats[i], b = floats[(i * 5 + 2) % FLOAT_COUNT];
        printf("f%d", i);
        show_float("a", a);
        show_float("+", a + b);
        show_float("-", a - b);
        show_float("*", a * b);
        show_float("/", a / b);
        show_float("neg", -a);
        printf("\n");
    }
    /* Each float operation rounds to float; evaluating the chain in double would not. */
    float big = 16777216.0f, one = 1.0f, third = 1.0f / 3.0f;
    /* 16777217 has no float, so the sum rounds back to 16777216 and lost is 0; in double it would
       be 1. */
    float lost = big + one - big;
    /* third is slightly above 1/3, and three times it is 1 + 2^-25. That rounds to 1.0f, so
       product is 0, while double arithmetic would leave 2^-25. */
    float product = third * 3.0f - one;
    float sum = 0.0f;
    for (int i = 0; i < 1000; i++)
        sum += 0.1f;
    printf("float rounding");
    show_float("lost", lost);
    show_float("third*3-1", product);
    show_float("sum", sum);
    show_float("max*10", 3e38f * 10.0f);
    printf("\n");
    /* Mixed float and double operands are evaluated in double. */
    double mixed = third + 1e-10;
    printf("mixed");
    show("f+d", mixed);
    /* The constant's type decides the precision: 3.0 makes this a double product, 1 + 2^-25, while
       the int 3 on the next line becomes a float and the product rounds to 1. */
    show("f*d", third * 3.0);
    show_float("f*i", third * 3);
    printf("\n");
}

static void compares(void) {
    double nan = zero / zero, inf = 1.0 / zero;
    /* left and right are read in pairs and the loop takes its count from left, so right must be at
       least as long. */
    double left[] = {1.0, 1.0, 2.0, -0.0, 0.0, -inf, nan, 1.0, nan, 1e-300, -1e30};
    double right[] = {1.0, 2.0, 1.0, 0.0, -0.0, inf, 1.0, nan, nan, 0.0, -inf};
    for (int i = 0; i < (int)(sizeof left / sizeof left[0]); i++) {
        double a = left[i], b = right[i];
        /* As values, and as the conditions of branches. */
        printf("cmp%d %d%d%d%d%d%d ", i, a<b, a <= b, a> b, a >= b, a == b, a != b);
        /* One bit is set for each branch taken. For 1.0 and 2.0 the bits are 1 + 2 + 32 + 128 =
           163. With a NaN only != and the two negated tests hold, giving 32 + 64 + 128 = 224,
           which shows that !(a < b) cannot be replaced by a >= b. */
        int branches = 0;
        if (a < b) branches |= 1;
        if (a <= b) branches |= 2;
        if (a > b) branches |= 4;
        if (a >= b) branches |= 8;
        if (a == b) branches |= 16;
        if (a != b) branches |= 32;
        if (!(a < b)) branches |= 64;
        if (!(a >= b)) branches |= 128;
        printf("%d", branches);
        /* Narrowing can change the answer: 1e-300 is greater than 0.0 as a double but becomes 0.0f
           here and compares equal. */
        float fa = (float)a, fb = (float)b;
        printf(" %d%d%d%d%d%d", fa<fb, fa <= fb, fa> fb, fa >= fb, fa == fb, fa != fb);
        printf(" %d%d%d%d", a < b && b<3.0, a> b || a != a, !a, a ? 1 : 2);
        printf("\n");
    }
    /* Truth values of doubles: -0.0 is false, NaN is true. */
    double truth[] = {0.0, -0.0, 1e-320, nan, -inf};
    printf("truth");
    for (int i = 0; i < 5; i++) {
        double t = truth[i];
        int loops = 0;
        /* t does not change in the loop, so the cap of 3 ends it: loops is 3 for a true value and
           0 for a false one. The denormal 1e-320 is not zero and counts as true. */
        while (t && loops < 3)
            loops++;
        printf(" %d%d%d", t ? 1 : 0, !t, loops);
    }
    printf("\n");
    /* Comparing with integers converts the integer. */
    unsigned big = 4000000000u;
    int negative = -1;
    printf("int compares %d %d %d %d\n", big > 3.9e9, negative < 0.5, big == 4e9,
           (double)negative == -1.0);
}

static void integer_to_floating(void) {
    /* 16777217 is the first positive int that float cannot hold and becomes 16777216; 2147483647
       rounds up to 2147483648. The lowest int is written as a subtraction because 2147483648
       itself does not fit in int. */
    static const int ints[] = {
        0, 1, -1, 7, -7, 16777217, -16777217, 2147483647, -2147483647 - 1, 123456789};
    for (int i = 0; i < (int)(sizeof ints / sizeof ints[0]); i++) {
        printf("int %d", ints[i]);
        show("d", (double)ints[i]);
        show_float("f", (float)ints[i]);
        printf("\n");
    }
    /* Floats from 2^31 up are 256 apart. 0x80000080 is a tie and goes down to 0x80000000,
       0x80000081 goes up to 0x80000100, and 0xFFFFFF80 is a tie that goes up to 2^32. Rounding
       twice on the way, or losing the low bits first, would show up here. */
    static const unsigned uints[] = {0u,          1u,          0x7FFFFFFFu, 0x80000000u,
                                     0x80000001u, 0xFFFFFFFFu, 3000000000u, 0x80000080u,
                                     0x80000081u, 0xFFFFFF7Fu, 0xFFFFFF80u, 0x800000C0u};
    for (int i = 0; i < (int)(sizeof uints / sizeof uints[0]); i++) {
        unsigned u = uints[i];
        double d = u;
        float f = u;
        printf("unsigned %u", u);
        show("d", d);
        show_float("f", f);
        show("d+0.5", u + 0.5);
        printf("\n");
    }
    signed char sc = -128;
    unsigned char uc = 255;
    short s = -32768;
    unsigned short us = 65535;
    char c = 'A';
    printf("narrow");
    show("sc", sc);
    show("uc", uc);
    show("s", s);
    show("us", us);
    show_float("c", c);
    show_float("us", us);
    printf("\n");
}

static void floating_to_integer(void) {
    /* The extremes are still in range once the fraction is dropped: 2147483647.9 becomes
       2147483647 and -2147483648.9 becomes -2147483648. */
    static const double to_int[] = {0.0,          -0.0,          0.5,           -0.5,  0.99,
                                    -0.99,        2.9,           -2.9,          -7.5,  1e9,
                                    -1e9,         2147483647.9,  -2147483648.9, 100.0, -100.0,
                                    2147483646.5, -2147483647.5, 4.9e-324};
    for (int i = 0; i < (int)(sizeof to_int / sizeof to_int[0]); i++) {
        double d = to_int[i];
        float f = (float)d;
        /* Rounding to float can push a value out of range: 2147483646.5 becomes 2147483648.0f,
           whose conversion to int is undefined, so 0 is printed instead. -2147483648.0f still fits
           and is let through. */
        int fi = f >= 2147483648.0f || f < -2147483648.0f ? 0 : (int)f;
        printf("to int %d %d %d\n", i, (int)d, fi);
    }
    /* -0.9 is a valid input, since it truncates to 0 before the range matters. */
    static const double to_unsigned[] = {0.0,          0.9,          -0.9,         1.0,
                                         2147483647.0, 2147483647.5, 2147483648.0, 2147483648.5,
                                         3e9,          3000000000.7, 4294967295.0, 4294967295.9,
                                         4294967294.5, 65535.99,     1e-300};
    for (int i = 0; i < (int)(sizeof to_unsigned / sizeof to_unsigned[0]); i++) {
        double d = to_unsigned[i];
        float f = (float)d;
        /* 4294967295.0 rounds to 2^32 as a float, one past the largest unsigned, so it takes the 0
           branch. */
        unsigned fu = f >= 4294967296.0f ? 0u : (unsigned)f;
        printf("to unsigned %d %u %u\n", i, (unsigned)d, fu);
    }
    printf("narrow %d %d %d %d %d\n", (short)-32768.9, (signed char)-128.5, (unsigned char)255.9,
           (unsigned short)65535.5, (char)65.7);
    /* Assignment and compound assignment convert too. */
    int i = 10;
    /* The arithmetic is done in double and truncated on storing: 10 + 2.7 stores 12, 7 * 1.5
       stores 10, -9 / 2.0 stores -4, and 4000000000 - 0.5 stores 3999999999. */
    i += 2.7;
    int j = 7;
    j *= 1.5;
    int k = -9;
    k /= 2.0;
    unsigned u = 4000000000u;
    u -= 0.5;
    unsigned v = 3;
    v *= 1e9;
    short s = 1000;
    s *= 3.25;
    printf("compound %d %d %d %u %u %d\n", i, j, k, u, v, s);
}

static void float_double(void) {
    /* 16777217 and 16777219 are both ties and go to the even neighbour, 16777216 and 16777220, one
       down and one up. 1e-40 stays as a denormal float, while 1e-46 is under half the smallest one
       and becomes 0. */
    static const double narrow[] = {
        0.1,        1.0 / 3.0,  -2.0 / 3.0, 1e-40, 1.1754942e-38, 3.4028234663852886e38,
        16777217.0, 16777219.0, 0.1 + 0.2,  -0.0,  1e-46};
    for (int i = 0; i < (int)(sizeof narrow / sizeof narrow[0]); i++) {
        float f = (float)narrow[i];
        printf("narrow%d", i);
        show_float("f", f);
        show("back", f);
        printf("\n");
    }
    float f = 0.1f;
    double d = f;
    printf("widen");
    show("0.1f", d);
    /* The cast makes the product double, where the square of a 24-bit significand is exact; f * f
       on the next line is rounded to float. */
    show("f*f", (double)f * f);
    show_float("(float)(f*f)", f * f);
    printf("\n");
}

/* Floating objects in structs, arrays and initialised data. */
struct sample {
    /* value needs alignment after the single byte of tag, so the size printed by storage() depends
       on how the target aligns double. */
    char tag;
    double value;
    float weight;
    short count;
    double history[3];
};

/* Members left out are zero: weight and count of 'c', and the last two history entries of 'b'. The
   designators of 'c' are not in member order, so each value must go to its named place. */
static struct sample samples[] = {
    {'a', 1.25, 0.5f, 3, {1.0, 2.0, 3.0}},
    {'b', -2.5e-3, 2.0f, -1, {0.1}},
    {.tag = 'c', .history = {[2] = 7.75}, .value = 1e10},
};
static double table[3][2] = {{1.0, 2.0}, {3.0}, {-0.0, 1.0 / 8}};
static float from_ints[] = {1, -2, 16777217, 'x'};
/* Folds to 1.5 + 1048576 - 0.25 = 1048577.25. */
static double from_expressions = 3 * 0.5 + (double)(1 << 20) - 1.0 / 4;
static const double hex_constant = 0x1.8p1;
static float single_constant = 1e-3f;
/* Having no initialiser, this starts at zero; storage() adds to it and multiplies global_product,
   which therefore starts at 1. */
double global_sum;
float global_product = 1.0f;

static void storage(void) {
    for (int i = 0; i < 3; i++) {
        struct sample* s = &samples[i];
        printf("sample %c %d", s->tag, s->count);
        show("v", s->value);
        show_float("w", s->weight);
        for (int j = 0; j < 3; j++)
            show("h", s->history[j]);
        printf("\n");
    }
    printf("struct size %d %d\n", (int)sizeof(struct sample), (int)sizeof samples);
    printf("table");
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++)
            show("t", table[i][j]);
    printf("\n");
    printf("data");
    for (int i = 0; i < 4; i++)
        show_float("fi", from_ints[i]);
    show("expr", from_expressions);
    show("hex", hex_constant);
    show_float("single", single_constant);
    printf("\n");
    /* Locals, globals and pointers. */
    double local[5] = {0.5, 1.5};
    double* p = local;
    /* Each element uses the two before it: 1.5 * 0.5 + 1 = 1.75, then 3.625, then 7.34375. p must
       still point at local[0] here, as the next loop moves it past the end. */
    for (int i = 2; i < 5; i++)
        local[i] = p[i - 1] * p[i - 2] + 1.0;
    for (int i = 0; i < 5; i++) {
        global_sum += *p++;
        global_product *= (float)local[i];
    }
    static double running = 100.0;
    running /= 3.0;
    /* copy is a separate object: its value becomes 1.25 + 3.0 = 4.25 while samples[0] keeps 1.25.
       Storing it overwrites samples[1], so the printing loop above has to run first. */
    struct sample copy = samples[0];
    copy.value += copy.history[2];
    samples[1] = copy;
    printf("locals");
    show("sum", global_sum);
    show_float("product", global_product);
    show("running", running);
    show("copied", samples[1].value);
    double increments = 0.25;
    increments++;
    ++increments;
    float decrements = 2.5f;
    decrements--;
    show("inc", increments);
    show_float("dec", decrements);
    printf(" sizes %d %d\n", (int)sizeof(float), (int)sizeof(double));
}

/* Floating arguments and results, alone and mixed with ints, in registers and on the stack. */
static double add_dd(double a, double b) {
    return a + b;
}
static float add_ff(float a, float b) {
    return a + b;
}
static double mix_id(int i, double d) {
    return i * d;
}
static double mix_di(double d, int i) {
    return d - i;
}
static double mix_iid(int a, int b, double d) {
    return (a - b) * d;
}
/* The weights keep the arguments apart: 1, 2, 3 and 0.5 give 321.5, and a swapped pair would give
   another number. */
static double mix_iiid(int a, int b, int c, double d) {
    return a + b * 10 + c * 100 + d;
}
static double three_doubles(double a, double b, double c) {
    return a * 100 + b * 10 + c;
}
/* Each parameter has its own weight, so an argument taken from the wrong register or stack slot
   changes the sum. The call in calls() gives about 554.507, with 'a' promoted to 97. */
static double many(int a, double b, int c, double d, float e, char f, double g, short h) {
    return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8;
}
static float floats_and_ints(float a, int b, float c, int d, float e) {
    return a * b + c * d + e;
}
static int truncate_sum(double a, float b) {
    return (int)(a + b);
}
static unsigned to_unsigned(double d) {
    return (unsigned)d;
}
static double from_unsigned(unsigned u) {
    return u;
}

struct point {
    double x, y;
};
/* Two structs are passed and one returned by value; (1, -3) and (4, 0.5) give (2.5, -1.25). */
static struct point midpoint(struct point a, struct point b) {
    struct point m = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    return m;
}

/* Floating values live across calls. */
static double power(double base, int exponent) {
    if (exponent == 0) return 1.0;
    double half = power(base, exponent / 2);
    return exponent % 2 ? half * half * base : half * half;
}
static double series(int n) {
    double total = 0.0, sign = 1.0;
    for (int k = 0; k < n; k++) {
        /* add_dd(sign, -sign) is zero and leaves the total alone, but it puts a second call in the
           expression while total, sign and the quotient are needed. series(12) is 0.66650390625. */
        total += sign / power(2.0, k) + add_dd(sign, -sign);
        sign = -sign;
    }
    return total;
}

static void calls(void) {
    printf("calls");
    show("dd", add_dd(0.1, 0.2));
    show_float("ff", add_ff(0.1f, 0.2f));
    show("id", mix_id(3, 0.1));
    show("di", mix_di(0.1, 3));
    show("iid", mix_iid(5, 8, 0.25));
    show("iiid", mix_iiid(1, 2, 3, 0.5));
    show("ddd", three_doubles(1.5, 2.25, 3.125));
    printf("\n");
    printf("more");
    show("many", many(1, 0.5, -2, 0.25, 1.5f, 'a', 1e-3, -4));
    show_float("fifif", floats_and_ints(0.5f, 3, -1.25f, 7, 1e-3f));
    printf(" %d %d %u %u", truncate_sum(2.5, 0.75f), truncate_sum(-2.5, -0.75f),
           to_unsigned(3000000000.5), to_unsigned(2147483648.0));
    show("fu", from_unsigned(4294967295u));
    printf("\n");
    struct point a = {1.0, -3.0}, b = {4.0, 0.5};
    struct point m = midpoint(a, b);
    double (*op)(double, double) = add_dd;
    printf("across");
    show("mx", m.x);
    show("my", m.y);
    show("pointer", op(m.x, m.y));
    show("power", power(1.1, 13));
    show("series", series(12));
    /* The inner results must be kept while later arguments are computed: 1024 + (1 + 123) = 1148.
       The prototype converts the ints 1, 2 and 3 to double. */
    show("nested", add_dd(power(2.0, 10), add_dd(mix_id(2, 0.5), three_doubles(1, 2, 3))));
    printf("\n");
}

/* Expressions that need more floating temporaries than there are registers for. */
static void pressure(void) {
    double v[16];
    for (int i = 0; i < 16; i++)
        v[i] = (i + 1) * 0.375 - 1.1;
    /* Each side of an operator is itself a tree, so partial results pile up before they can be
       combined. The inner divisor v[7] is 1.9, not zero. */
    double tree = ((((v[0] + v[1]) * (v[2] - v[3])) - ((v[4] * v[5]) + (v[6] / v[7]))) *
                   (((v[8] - v[9]) * (v[10] + v[11])) + ((v[12] * v[13]) - (v[14] + v[15])))) /
                  (((v[1] * v[2]) + (v[3] * v[4])) * ((v[5] * v[6]) + (v[7] * v[8])) + 1.0);
    double a = v[3], b = v[7], c = v[11], d = v[13];
    double horner = ((((a * 2 + b) * 3 + c) * 4 + d) * 5 + a) * (b - c) + (d + a) * (b + c);
    float fa = 1.5f, fb = -0.75f, fc = 3.25f;
    float ftree = (fa * fb + fc) * (fa - fb * fc) / (fc + fa * fa) - (fb * fb - fa * fc);
    printf("pressure");
    show("tree", tree);
    show("horner", horner);
    show_float("ftree", ftree);
    printf(" %d\n", (int)(tree * 1000) + (int)horner);
}

/* The groups do not depend on each other's results, but storage() changes static data, so a second
   call to it would print other values. */
int main(void) {
    double_arithmetic();
    float_arithmetic();
    compares();
    integer_to_floating();
    floating_to_integer();
    float_double();
    storage();
    calls();
    pressure();
    return 0;
}
