/*
 * Integer type ranges as constants; the limits of long all derive from __CORVIDA_LONG_MAX.
 */
#ifndef __CORVIDA_LIMITS_H
#define __CORVIDA_LIMITS_H
#include <corvida.h>

#define CHAR_BIT 8
#define SCHAR_MIN (-128)
#define SCHAR_MAX 127
#define UCHAR_MAX 255
/* char is signed. */
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#define MB_LEN_MAX 1
#define SHRT_MIN (-32768)
#define SHRT_MAX 32767
#define USHRT_MAX 65535
/* 2147483648 does not fit an int, so writing -2147483648 would give another type. */
#define INT_MIN (-2147483647 - 1)
#define INT_MAX 2147483647
#define UINT_MAX 4294967295U
#define LONG_MAX __CORVIDA_LONG_MAX
#define LONG_MIN (-LONG_MAX - 1L)
#define ULONG_MAX (LONG_MAX * 2UL + 1UL)

#endif
