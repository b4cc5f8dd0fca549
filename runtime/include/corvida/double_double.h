/* Unevaluated sums hi + lo of two doubles, for the intermediate results of pow that need more
   than 53 bits. Built from plain double operations only (the platform has no fused
   multiply-add). */
#ifndef __CORVIDA_DOUBLE_DOUBLE_H
#define __CORVIDA_DOUBLE_DOUBLE_H

typedef struct {
    double hi, lo;
} __corvida_dd;

/* hi + lo == a + b exactly, for |a| >= |b| or a == 0. */
static __corvida_dd __corvida_fast_two_sum(double a, double b) {
    __corvida_dd r;
    r.hi = a + b;
    r.lo = b - (r.hi - a);
    return r;
}

/* hi + lo == a * b exactly (Dekker's product over Veltkamp's split), for |a|, |b| < 2^995. */
static __corvida_dd __corvida_two_product(double a, double b) {
    __corvida_dd r;
    double ca = 134217729.0 * a, cb = 134217729.0 * b;
    double ah = ca - (ca - a), bh = cb - (cb - b);
    double al = a - ah, bl = b - bh;
    r.hi = a * b;
    r.lo = ((ah * bh - r.hi) + ah * bl + al * bh) + al * bl;
    return r;
}

static __corvida_dd __corvida_dd_mul(__corvida_dd a, __corvida_dd b) {
    __corvida_dd p = __corvida_two_product(a.hi, b.hi);
    return __corvida_fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

#endif
