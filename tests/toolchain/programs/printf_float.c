/* Floating-point conversions of printf against the host's C library: every digit must match,
   including the halfway cases (rounded to even on the exact binary value), the extremes of the
   double range, flags, widths and precisions. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Prints these numbers in brackets through the format strings below, one output line per number,
   then runs fixed calls for infinities and NaN, star arguments, type limits and small buffers. The
   routines run in a set order and share only standard output, so the text can be compared line by
   line. Nothing is checked here: main returns 0 whatever was printed. */
static const double values[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    0.125,
    0.375,
    2.5,
    3.5,
    -2.5,
    1.005,
    1.125,
    0.045,
    9.9995,
    99.95,
    0.0005,
    1e-5,
    3.14159,
    2.71828182845904523536,
    123456.789,
    1e23,
    5e-324,
    1e-310,
    DBL_MIN,
    DBL_MAX,
    1e300,
    1e-300,
    1e15,
    1e16,
    1e17,
    4294967296.0,
    9007199254740993.0,
    0.1,
    0.2,
    0.3,
    1e100,
    123e-20,
    65536.5,
    999999.25,
    0.999999,
    1.5e-7,
};

/* Each entry must consume exactly one double, because table passes nothing else after the format. */
static const char* const formats[] = {
    "%f",      "%.0f",     "%.1f",    "%.2f",     "%.3f",  "%.10f", "%e",    "%.0e",   "%.2e",
    "%.17e",   "%g",       "%.0g",    "%.1g",     "%.2g",  "%.10g", "%.17g", "%#g",    "%#.0f",
    "%#.0e",   "%E",       "%G",      "%F",       "%+f",   "% e",   "%+.3g", "%12.4f", "%-12.3e|",
    "%012.3f", "%+015.4e", "%-+10g|", "% 010.2f", "%#.3g", "%.20g", "%.25f",
};

/* Values whose %f is long are shown with fewer formats. */
static int is_huge(double v) {
    return v > 1e30 || v < -1e30;
}

static void table(void) {
    char buffer[512];
    for (size_t v = 0; v < sizeof values / sizeof values[0]; v++) {
        for (size_t f = 0; f < sizeof formats / sizeof formats[0]; f++) {
            const char* format = formats[f];
            /* This skips only 1e100 and 1e300: 1e23 is under the limit and DBL_MAX is let through.
               The search is for a lower-case f, so %F still prints both in full. */
            if (is_huge(values[v]) && strchr(format, 'f') && values[v] != DBL_MAX) continue;
            snprintf(buffer, sizeof buffer, format, values[v]);
            printf("[%s]", buffer);
        }
        printf("\n");
    }
}

static void specials(void) {
    double inf = HUGE_VAL;
    double nan = NAN;
    printf("[%f][%F][%e][%E][%g][%G]\n", inf, inf, -inf, -inf, inf, -inf);
    printf("[%f][%F][%e][%G]\n", nan, nan, nan, nan);
    printf("[%8f][%-8f|][%+f][% f][%08f][%-+8e|]\n", inf, inf, inf, inf, -inf, inf);
    printf("[%5.1f][%08.3e]\n", nan, nan);
    /* 5e-324 is stored as 2 to the power -1074, which has exactly 1074 decimals, so the last 26 of
       the 1100 printed are zeros. */
    printf("[%.1100f]\n", 5e-324);
    printf("[%.800e]\n", DBL_MIN);
    printf("[%.320g]\n", DBL_MAX);
    printf("[%.60f]\n", 0.1);
    printf("[%.0f][%.0f][%.0f][%.0f][%.0f][%.0f]\n", 0.5, 1.5, 2.5, -0.5, -1.5, 0.5000000000000001);
    printf("[%.2f][%.2f][%.2f][%.2f]\n", 0.125, 0.375, 0.625, 2.675);
    printf("[%.1e][%.3g][%g][%g]\n", 2.5e10, 2.5e-10, 0.0001, 0.00001);
    /* %g chooses its style after rounding to six digits: 999999.4 gives 999999, but 999999.5
       rounds up and gives 1e+06. */
    printf("[%g][%g][%g][%g][%g]\n", 100000.0, 1000000.0, 999999.4, 999999.5, 123456789.0);
}

static void star_and_float_args(void) {
    float f = 1.1f;
    /* A negative star width means left-justify, so -8 acts as the - flag with width 8. */
    printf("[%*.*f][%-*.*e|][%.*g][%*f]\n", 10, 3, 3.14159, 12, 2, 2.5, 4, 1.0 / 3.0, -8, 2.0);
    printf("[%f][%.9g][%g]\n", f, f, (double)f * 3);
    printf("[%d %f %d %e %d]\n", 1, 2.0, 3, 4.0, 5);
    printf("[%s=%.3f,%c,%g]\n", "x", -7.0625, 'q', 1e-300);
}

static void limits(void) {
    printf("%.9g %.9g %.9g %.9g %d %d %d %d\n", FLT_MAX, FLT_MIN, FLT_EPSILON, FLT_TRUE_MIN,
           FLT_DIG, FLT_MANT_DIG, FLT_MAX_EXP, FLT_MIN_10_EXP);
    printf("%.17g %.17g %.17g %.17g %d %d %d %d\n", DBL_MAX, DBL_MIN, DBL_EPSILON, DBL_TRUE_MIN,
           DBL_DIG, DBL_MANT_DIG, DBL_MAX_EXP, DBL_MIN_10_EXP);
    printf("%e %e %g\n", FLT_MAX * 2.0f * 0.5f, (double)(FLT_MAX * 2.0f), 1.0 + DBL_EPSILON / 2);
}

static void into_buffers(void) {
    char small[8];
    char exact[16];
    /* Seven characters and the terminator fill small exactly; with size 1 below, only the
       terminator is stored, yet n is still the full length, 1. */
    int n = snprintf(small, sizeof small, "%.5f", 3.14159265);
    printf("%s %d\n", small, n);
    n = snprintf(small, 1, "%g", 1.0);
    printf("[%s] %d\n", small, n);
    n = snprintf(NULL, 0, "%e", 12345.6789);
    printf("%d\n", n);
    n = sprintf(exact, "%8.3f|%g", -0.0005, 0.5);
    printf("%s %d\n", exact, n);
}

int main(void) {
    table();
    specials();
    star_and_float_args();
    limits();
    into_buffers();
    return 0;
}
