/*
 * Supplies the basic size, pointer-difference and wide-character types.
 */
#ifndef __CORVIDA_STDDEF_H
#define __CORVIDA_STDDEF_H
#include <corvida.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
typedef __corvida_size_t size_t;
#endif
typedef __corvida_ptrdiff_t ptrdiff_t;
#ifndef __CORVIDA_WCHAR_T
#define __CORVIDA_WCHAR_T
typedef int wchar_t;
#endif

#ifndef NULL
#define NULL ((void*)0)
#endif

/* Takes the member's address in an object imagined at address zero. */
#define offsetof(type, member) ((size_t) & ((type*)0)->member)

#endif
