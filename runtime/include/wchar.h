/* Wide characters: wchar_t is a 32-bit int holding a code point, as on common 32-bit targets.
   The wide forms of the string functions; there is no locale, so no multibyte conversion. */
#ifndef __CORVIDA_WCHAR_H
#define __CORVIDA_WCHAR_H
#include <corvida.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
typedef __corvida_size_t size_t;
#endif
#ifndef __CORVIDA_WCHAR_T
#define __CORVIDA_WCHAR_T
typedef int wchar_t;
#endif
typedef unsigned int wint_t;
#ifndef NULL
#define NULL ((void*)0)
#endif
#define WEOF ((wint_t)-1)
/* Written as a subtraction because 2147483648 does not fit in an int, so negating it would not
   give an int constant. */
#define WCHAR_MIN (-2147483647 - 1)
#define WCHAR_MAX 2147483647

static size_t wcslen(const wchar_t* s) {
    size_t n = 0;
    while (s[n])
        n++;
    return n;
}

static int wcscmp(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    /* Compares instead of subtracting, since the difference of two 32-bit values can overflow, as
       with 2147483647 and -1. */
    return *a < *b ? -1 : *a > *b;
}

static int wcsncmp(const wchar_t* a, const wchar_t* b, size_t n) {
    for (; n; n--, a++, b++) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
    return 0;
}

static wchar_t* wcscpy(wchar_t* dst, const wchar_t* src) {
    wchar_t* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

static wchar_t* wcsncpy(wchar_t* dst, const wchar_t* src, size_t n) {
    size_t i = 0;
    /* The bound is tested before src[i], so no more than n elements of src are read. When src has
       n or more characters, the result gets no terminator. */
    for (; i < n && src[i]; i++)
        dst[i] = src[i];
    for (; i < n; i++)
        dst[i] = 0;
    return dst;
}

static wchar_t* wcscat(wchar_t* dst, const wchar_t* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

static wchar_t* wcschr(const wchar_t* s, wchar_t c) {
    for (;; s++) {
        /* As in strchr, the match is tested first, so searching for 0 returns the terminator's
           position. */
        if (*s == c) return (wchar_t*)s;
        if (!*s) return NULL;
    }
}

static wchar_t* wmemset(wchar_t* dst, wchar_t c, size_t n) {
    size_t i;
    for (i = 0; i < n; i++)
        dst[i] = c;
    return dst;
}

/* n counts wide characters, not bytes. The copy runs upwards, so a dst that overlaps src from
   above would read elements already overwritten. */
static wchar_t* wmemcpy(wchar_t* dst, const wchar_t* src, size_t n) {
    size_t i;
    for (i = 0; i < n; i++)
        dst[i] = src[i];
    return dst;
}

#endif
