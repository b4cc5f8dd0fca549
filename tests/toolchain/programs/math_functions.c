/* math.h against the host's C library. The transcendental functions are checked against
   correctly rounded values (computed in high precision) to within a few units in the last
   place, and shown to ten digits; the exact ones (sqrt, fmod, floor, ...) are shown in full. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Calls the math library with ordinary and extreme arguments and prints what comes back.
   transcendental walks the cases table: evaluate picks the function by name, ulps measures how far
   the result is from the expected value, and a row more than 3 units off gets an extra line. The
   other groups hold no expected values and only print, so their results are judged by the output
   text. That makes the order of the calls in main and the number of digits in each format part of
   the test. */
typedef struct {
    /* evaluate compares this with the names it knows and computes anything else as pow, so a new
       function needs a line there too. */
    const char* name;
    /* y reaches only atan2 and pow; rows for the other functions carry 0.0. */
    double x, y;
    double expected; /* correctly rounded */
} Case;

/* Several arguments are the doubles nearest to multiples of pi, not the multiples themselves.
   sin(3.141592653589793) is therefore about 1.22e-16 and not 0, a result that is lost unless the
   argument is reduced with extra precision. */
static const Case cases[] = {
    {"sin", 0.5, 0.0, 0.479425538604203},
    {"cos", 0.5, 0.0, 0.8775825618903728},
    {"tan", 0.5, 0.0, 0.5463024898437905},
    {"sin", -1.0, 0.0, -0.8414709848078965},
    {"cos", -1.0, 0.0, 0.5403023058681398},
    {"tan", -1.0, 0.0, -1.5574077246549023},
    {"sin", 1e-08, 0.0, 1e-08},
    {"cos", 1e-08, 0.0, 1.0},
    {"tan", 1e-08, 0.0, 1e-08},
    {"sin", 3.0, 0.0, 0.1411200080598672},
    {"cos", 3.0, 0.0, -0.9899924966004454},
    {"tan", 3.0, 0.0, -0.1425465430742778},
    {"sin", 10.0, 0.0, -0.5440211108893698},
    {"cos", 10.0, 0.0, -0.8390715290764524},
    {"tan", 10.0, 0.0, 0.6483608274590866},
    {"sin", -100.0, 0.0, 0.5063656411097588},
    {"cos", -100.0, 0.0, 0.8623188722876839},
    {"tan", -100.0, 0.0, 0.5872139151569291},
    {"sin", 1234.5678, 0.0, 0.07803344920002027},
    {"cos", 1234.5678, 0.0, -0.9969507414140119},
    {"tan", 1234.5678, 0.0, -0.07827212113744211},
    {"sin", 99999.0, 0.0, 0.860248280789742},
    {"cos", 99999.0, 0.0, -0.5098753724179009},
    {"tan", 99999.0, 0.0, -1.6871736258025631},
    {"sin", 0.7853981633974483, 0.0, 0.7071067811865475},
    {"cos", 0.7853981633974483, 0.0, 0.7071067811865476},
    {"tan", 0.7853981633974483, 0.0, 0.9999999999999999},
    {"sin", 1.5707963267948966, 0.0, 1.0},
    {"cos", 1.5707963267948966, 0.0, 6.123233995736766e-17},
    {"sin", 3.141592653589793, 0.0, 1.2246467991473532e-16},
    {"cos", 3.141592653589793, 0.0, -1.0},
    {"tan", 3.141592653589793, 0.0, -1.2246467991473532e-16},
    {"sin", 6.283185307179586, 0.0, -2.4492935982947064e-16},
    {"cos", 6.283185307179586, 0.0, 1.0},
    {"tan", 6.283185307179586, 0.0, -2.4492935982947064e-16},
    {"sin", 100000.25, 0.0, -0.21260836606769953},
    {"cos", 100000.25, 0.0, -0.9771374942545307},
    {"tan", 100000.25, 0.0, 0.2175828553482137},
    {"atan", 0.25, 0.0, 0.24497866312686414},
    {"atan", -0.5, 0.0, -0.4636476090008061},
    {"atan", 1.0, 0.0, 0.7853981633974483},
    {"atan", 2.0, 0.0, 1.1071487177940904},
    {"atan", -7.5, 0.0, -1.4382447944982226},
    {"atan", 10000000000.0, 0.0, 1.5707963266948965},
    {"atan", 1e-12, 0.0, 1e-12},
    {"atan", 0.4375, 0.0, 0.4124104415973873},
    {"atan", 0.6875, 0.0, 0.6022873461349642},
    {"atan", 1.1875, 0.0, 0.870903457075653},
    {"atan", 2.4375, 0.0, 1.1814796049617557},
    {"atan2", 1.0, 1.0, 0.7853981633974483},
    {"atan2", 1.0, -1.0, 2.356194490192345},
    {"atan2", -1.0, -1.0, -2.356194490192345},
    {"atan2", -2.0, 3.0, -0.5880026035475675},
    {"atan2", 3.0, -0.001, 1.5711296601158842},
    {"atan2", 5.0, 0.5, 1.4711276743037347},
    {"atan2", -0.3, -4.0, -3.066732805879026},
    {"exp", 1.0, 0.0, 2.718281828459045},
    {"exp", -1.0, 0.0, 0.36787944117144233},
    {"exp", 0.5, 0.0, 1.6487212707001282},
    {"exp", 10.0, 0.0, 22026.465794806718},
    {"exp", -10.0, 0.0, 4.5399929762484854e-05},
    {"exp", 100.0, 0.0, 2.6881171418161356e+43},
    {"exp", 700.0, 0.0, 1.0142320547350045e+304},
    {"exp", -700.0, 0.0, 9.85967654375977e-305},
    {"exp", -740.0, 0.0, 4.2e-322},
    {"exp", 1e-10, 0.0, 1.0000000001},
    {"exp", 3.7, 0.0, 40.4473043600674},
    {"exp", 709.7, 0.0, 1.6549840276802644e+308},
    {"log", 2.0, 0.0, 0.6931471805599453},
    {"log10", 2.0, 0.0, 0.3010299956639812},
    {"log", 0.5, 0.0, -0.6931471805599453},
    {"log10", 0.5, 0.0, -0.3010299956639812},
    {"log", 10.0, 0.0, 2.302585092994046},
    {"log10", 10.0, 0.0, 1.0},
    {"log", 1e-300, 0.0, -690.7755278982137},
    {"log10", 1e-300, 0.0, -300.0},
    {"log", 1e+300, 0.0, 690.7755278982137},
    {"log10", 1e+300, 0.0, 300.0},
    {"log", 1.0000001, 0.0, 9.999999505838704e-08},
    {"log10", 1.0000001, 0.0, 4.3429446044209946e-08},
    {"log", 0.9999999, 0.0, -1.0000000494736474e-07},
    {"log10", 0.9999999, 0.0, -4.342945033893839e-08},
    {"log", 123.456, 0.0, 4.815884817283264},
    {"log10", 123.456, 0.0, 2.0915122016277716},
    {"log", 5e-324, 0.0, -744.4400719213812},
    {"log10", 5e-324, 0.0, -323.3062153431158},
    {"log", 1.4142135623730951, 0.0, 0.3465735902799727},
    {"log10", 1.4142135623730951, 0.0, 0.15051499783199063},
    {"pow", 2.0, 0.5, 1.4142135623730951},
    {"pow", 1.5, 100.0, 4.065611775352152e+17},
    {"pow", 0.9, 1000.5, 1.6581762636519658e-46},
    {"pow", 7.0, 0.3333333333333333, 1.912931182772389},
    {"pow", 1e-05, 2.5, 3.16227766016838e-13},
    {"pow", 3.0, -17.0, 7.743524375139592e-09},
    {"pow", -8.0, -3.0, -0.001953125},
    {"pow", 2.0, 1023.5, 1.2711610061536464e+308},
    {"pow", 1.0000001, 1000000000.0, 2.6881038582144647e+43},
    {"pow", 123.456, 7.89, 3.1771028258180936e+16},
    {"pow", 0.3, -300.25, 9.87059358332119e+156},
};

static double evaluate(const char* name, double x, double y) {
    if (!strcmp(name, "sin")) return sin(x);
    if (!strcmp(name, "cos")) return cos(x);
    if (!strcmp(name, "tan")) return tan(x);
    if (!strcmp(name, "atan")) return atan(x);
    if (!strcmp(name, "atan2")) return atan2(x, y);
    if (!strcmp(name, "exp")) return exp(x);
    if (!strcmp(name, "log")) return log(x);
    if (!strcmp(name, "log10")) return log10(x);
    return pow(x, y);
}

/* Distance in units of the last place of `expected` (the smallest subnormal below the normal
   range). */
static double ulps(double got, double expected) {
    int e;
    double unit;
    frexp(expected, &e);
    /* frexp gives a mantissa in [0.5, 1), so with 53 bits the last place is worth 2^(e - 53). For
       1.0, e is 1 and unit is 2^-52. */
    unit = ldexp(1.0, e - 53);
    /* For a subnormal such as 4.2e-322 ldexp underflows to 0, so this also prevents a division by
       zero. For 0.0 frexp sets e to 0, which would leave a far too coarse unit of 2^-53. */
    if (expected == 0.0 || unit < DBL_TRUE_MIN) unit = DBL_TRUE_MIN;
    return fabs(got - expected) / unit;
}

static void transcendental(void) {
    int within = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const Case* c = &cases[i];
        double got = evaluate(c->name, c->x, c->y);
        double distance = ulps(got, c->expected);
        /* A NaN result makes the distance NaN and this test false, so it is reported as a
           mismatch. */
        if (distance <= 3.0)
            within++;
        else
            printf("%s(%.17g, %.17g) = %.17g, %g ulp from %.17g\n", c->name, c->x, c->y, got,
                   distance, c->expected);
        /* Ten digits normally hide the last-place differences allowed above, so libraries that
           round differently can still print the same line. */
        printf("%s(%g, %g) = %.10g\n", c->name, c->x, c->y, got);
    }
    printf("%d of %d within 3 ulp\n", within, (int)(sizeof cases / sizeof cases[0]));
}

/* NaN's sign depends on where it was made; only whether it is one is shown. */
static void show(double v) {
    /* 17 significant digits tell any two doubles apart, and a negative zero shows as -0. */
    if (isnan(v))
        printf(" nan");
    else
        printf(" %.17g", v);
}

static void exact(void) {
    /* 9007199254740993.0 is 2^53 + 1, which no double holds, so it becomes 9007199254740992.
       -4503599627370495.5 lies at the end of the range where halves exist: trunc gives
       -4503599627370495 and round gives -4503599627370496. */
    static const double xs[] = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.0,
                                2.5,
                                -2.5,
                                3.7,
                                -3.7,
                                1e-310,
                                123456789.75,
                                -4503599627370495.5,
                                9007199254740993.0,
                                1e300,
                                DBL_MAX,
                                2.0,
                                1e-5};
    static const double ys[] = {1.0, -3.0, 0.75, 1e-300, 7.0, -2.5, 1e10};
    for (size_t i = 0; i < sizeof xs / sizeof xs[0]; i++) {
        double x = xs[i], whole, fraction;
        int e;
        printf("x=%.17g:", x);
        show(sqrt(fabs(x)));
        show(floor(x));
        show(ceil(x));
        show(fabs(x));
        show(trunc(x));
        show(round(x));
        /* The call is a statement of its own so that whole is set before it is shown. Both parts
           take the sign of x: -2.5 gives -0.5 and -2. */
        fraction = modf(x, &whole);
        show(fraction);
        show(whole);
        /* e is printed by the next statement, once frexp has stored it; 2.5 gives 0.625 and 2. */
        show(frexp(x, &e));
        printf(" %d", e);
        /* Scaling into the subnormal range rounds bits away: 1.0 becomes the smallest subnormal,
           while 0.5 is a tie that goes to 0. */
        show(ldexp(x, -1074));
        show(ldexp(x, 1000));
        /* fmod is exact and takes the sign of x, whatever the sign of y: fmod(-2.5, 0.75) is
           -0.25. For 1e300 and 1e-300 the quotient is beyond the range of a double, so dividing
           and truncating cannot give the remainder. */
        for (size_t j = 0; j < sizeof ys / sizeof ys[0]; j++)
            show(fmod(x, ys[j]));
        printf("\n");
    }
    printf("sqrt:");
    for (int i = 1; i <= 40; i++)
        show(sqrt((double)i));
    show(sqrt(DBL_TRUE_MIN));
    show(sqrt(DBL_MAX));
    show(sqrt(0.01));
    printf("\n");
}

/* The constants are constant expressions. */
static const double constants[] = {HUGE_VAL, -HUGE_VAL, NAN, -NAN, M_PI, M_E, M_SQRT2};
static const float float_constants[] = {INFINITY, NAN, HUGE_VALF};

static void specials(void) {
    double inf = HUGE_VAL, nan = NAN;
    /* The two signbit values at the end tell NAN from -NAN even where the printed text does not. */
    printf("constants: %f %f %f %f %.17g %.17g %.17g %f %f %f %d %d\n", constants[0], constants[1],
           constants[2], constants[3], constants[4], constants[5], constants[6],
           (double)float_constants[0], (double)float_constants[1], (double)float_constants[2],
           signbit(constants[2]) != 0, signbit(constants[3]) != 0);
    printf("pow:");
    show(pow(0.0, -1.0));
    /* The sign of a zero base survives only odd integer exponents: -0.0 gives -inf for -1, inf for
       -2 and -0 for 3. */
    show(pow(-0.0, -1.0));
    show(pow(-0.0, -2.0));
    show(pow(-0.0, 3.0));
    show(pow(0.0, 0.0));
    /* An exponent of 0 or a base of 1 gives 1 even when the other operand is NaN. */
    show(pow(nan, 0.0));
    show(pow(1.0, nan));
    show(pow(-1.0, inf));
    show(pow(0.5, inf));
    show(pow(2.0, -inf));
    show(pow(-inf, 3.0));
    show(pow(-inf, -3.0));
    show(pow(-inf, 2.0));
    show(pow(inf, -0.5));
    show(pow(-2.0, 0.5));
    show(pow(10.0, 308.0));
    show(pow(10.0, 309.0));
    show(pow(10.0, -323.0));
    show(pow(10.0, -400.0));
    show(pow(2.0, -1074.0));
    show(pow(-3.0, 5.0));
    show(pow(1e10, 22.0));
    {
        /* These exponents could be replaced by a product or a division, and the range limits must
           still hold: 1e-200 squared is 0, -1e200 squared is inf, and 1e-320 to the power -1 is
           inf. */
        static const double bases[] = {0.0, -0.0, 1e-200, -1e200, -3.0, 0.1, 1e-320, -HUGE_VAL};
        for (size_t i = 0; i < sizeof bases / sizeof bases[0]; i++) {
            show(pow(bases[i], 2.0));
            show(pow(bases[i], 1.0));
            show(pow(bases[i], -1.0));
            show(pow(bases[i], -2.0));
        }
    }
    printf("\nother:");
    show(exp(1000.0));
    show(exp(-1000.0));
    show(exp(-inf));
    show(log(0.0));
    show(log(-1.0));
    show(log(inf));
    show(log10(1000.0));
    show(log10(1e-5));
    show(sqrt(-1.0));
    show(sqrt(inf));
    show(fmod(5.0, 0.0));
    show(fmod(inf, 2.0));
    show(fmod(2.0, inf));
    /* The remainder is zero and keeps the sign of x, so -0 is shown. */
    show(fmod(-6.0, 3.0));
    show(atan(inf));
    /* The sign of a zero picks the side of the cut: atan2(0.0, -0.0) is pi and atan2(-0.0, -1.0)
       is -pi. */
    show(atan2(0.0, -0.0));
    show(atan2(-0.0, -1.0));
    show(atan2(inf, -inf));
    show(atan2(-1.0, 0.0));
    show(sin(-0.0));
    show(tan(inf));
    /* Only zero or not is specified (the host says -1 for isinf(-inf)). */
    printf("\nclassify: %d %d %d %d %d %d %d %d %d\n", isnan(nan) != 0, isnan(1.0) != 0,
           isinf(-inf) != 0, isinf(DBL_MAX) != 0, isfinite(0.0) != 0, isfinite(inf) != 0,
           signbit(-0.0) != 0, signbit(2.0) != 0, fpclassify(1e-310) == FP_SUBNORMAL);
    printf("powers of ten:");
    /* 10^22 is the largest power of ten that a double holds exactly. The full digits expose a
       logarithm that is even one place off the whole number i. */
    for (int i = -5; i <= 22; i++)
        printf(" %d:%.17g", i, log10(pow(10.0, i)));
    printf("\n");
}

static void more(void) {
    /* sinh(710.0) is finite, about 1.117e308, although exp(710.0) overflows, so halving exp(x) -
       exp(-x) would not do. cosh(800.0) really is infinite. */
    printf("hyperbolic: %.12g %.12g %.12g %.12g %.12g %.12g %.12g %g %g %g\n", sinh(0.3),
           sinh(-2.5), cosh(0.1), cosh(-3.0), tanh(-0.7), tanh(0.01), sinh(710.0), cosh(800.0),
           tanh(30.0), sinh(-0.0));
    /* Squaring 1e300 overflows and squaring 1e-310 underflows, so hypot cannot simply add squares
       to reach about 1.414e300 and 2.236e-310. */
    printf("asin/acos/hypot: %.15g %.15g %.17g %.15g %.17g %.17g %.15g\n", asin(0.5), asin(-1.0),
           acos(-1.0), acos(0.3), hypot(3.0, 4.0), hypot(1e300, 1e300), hypot(1e-310, 2e-310));
    /* Nine digits identify a float exactly. sinf, cosf, expf and powf may differ in the last place
       between libraries, so they get six. */
    printf("float: %.9g %.9g %.6g %.6g %.6g %.9g %.9g %.6g\n", (double)sqrtf(2.0f),
           (double)fabsf(-1.5f), (double)sinf(1.0f), (double)cosf(0.5f), (double)expf(2.0f),
           (double)floorf(-2.5f), (double)fmodf(7.5f, 2.0f), (double)powf(2.0f, 0.5f));
}

int main(void) {
    transcendental();
    more();
    exact();
    specials();
    return 0;
}
