/* The bit counts behind __builtin_clz, __builtin_ctz, __builtin_popcount and friends, which the
   compiler turns into calls of these functions. As with gcc, clz and ctz of 0 are undefined
   (here they return 32 or 64). */
#ifndef __CORVIDA_BITS_H
#define __CORVIDA_BITS_H

/* Counts bits without loops or tables: clz and ctz halve the window still to be searched at each
   step, while popcount adds neighbouring bit fields in parallel. Parity, ffs and the 64-bit
   versions are built on these three, the latter by splitting the value into two words. The byte
   swaps stand apart. */
static int __corvida_clz(unsigned int v) {
    int n = 0;
    if (v == 0) return 32;
    if (!(v & 0xFFFF0000u)) {
        n += 16;
        v <<= 16;
    }
    if (!(v & 0xFF000000u)) {
        n += 8;
        v <<= 8;
    }
    if (!(v & 0xF0000000u)) {
        n += 4;
        v <<= 4;
    }
    if (!(v & 0xC0000000u)) {
        n += 2;
        v <<= 2;
    }
    if (!(v & 0x80000000u)) n += 1;
    return n;
}

static int __corvida_ctz(unsigned int v) {
    int n = 0;
    if (v == 0) return 32;
    if (!(v & 0xFFFFu)) {
        n += 16;
        v >>= 16;
    }
    if (!(v & 0xFFu)) {
        n += 8;
        v >>= 8;
    }
    if (!(v & 0xFu)) {
        n += 4;
        v >>= 4;
    }
    if (!(v & 0x3u)) {
        n += 2;
        v >>= 2;
    }
    if (!(v & 0x1u)) n += 1;
    return n;
}

static int __corvida_popcount(unsigned int v) {
    /* Each pair of bits becomes its own count (binary 11 gives 3 - 1 = 2), so no borrow crosses
       into the next pair. */
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    /* Masking after the addition is enough, since a nibble holds at most 4 + 4 = 8. */
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    v = v + (v >> 8);
    v = v + (v >> 16);
    /* Higher bytes still hold partial sums; six bits are kept because the count can reach 32. */
    return (int)(v & 0x3Fu);
}

static int __corvida_parity(unsigned int v) {
    return __corvida_popcount(v) & 1;
}

static int __corvida_ffs(int v) {
    /* Without the zero test, ctz would make this 33. */
    return v ? __corvida_ctz((unsigned int)v) + 1 : 0;
}

static int __corvida_clzll(unsigned long long v) {
    unsigned int high = (unsigned int)(v >> 32);
    return high ? __corvida_clz(high) : 32 + __corvida_clz((unsigned int)v);
}

static int __corvida_ctzll(unsigned long long v) {
    unsigned int low = (unsigned int)v;
    return low ? __corvida_ctz(low) : 32 + __corvida_ctz((unsigned int)(v >> 32));
}

static int __corvida_popcountll(unsigned long long v) {
    return __corvida_popcount((unsigned int)v) + __corvida_popcount((unsigned int)(v >> 32));
}

static unsigned int __corvida_bswap32(unsigned int v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

static unsigned short __corvida_bswap16(unsigned short v) {
    /* The shift is done in int, so the cast must drop the bits above 16: 0x1234 gives 0x3412. */
    return (unsigned short)((v >> 8) | (v << 8));
}

#endif
