/* The platform's base: the output port, the end of a run and the types the library is built on.

   The headers define the library. For a program they only declare it: the compiler reads their
   static definitions as the library's (they are system headers), and the link step adds the
   compiled definitions the program reaches from the runtime library, which is these headers
   compiled once (runtime/lib/library.c). The link step also supplies the start-up hook
   __initialize__. Built for the host (__CORVIDA_HOST__) they stay ordinary static functions. */
#ifndef __CORVIDA_H
#define __CORVIDA_H

#ifdef __CORVIDA_HOST__
/* A build of the library for the host (used to check it natively): output goes to standard
   output and exit ends the process. */
typedef __SIZE_TYPE__ __corvida_size_t;
typedef __PTRDIFF_TYPE__ __corvida_ptrdiff_t;
typedef __INTPTR_TYPE__ __corvida_intptr_t;
typedef __UINTPTR_TYPE__ __corvida_uintptr_t;
#define __CORVIDA_LONG_MAX __LONG_MAX__
extern long write(int fd, const void* data, unsigned long count);
extern void _exit(int status);
static void __corvida_putc(int c) {
    char ch = (char)c;
    write(1, &ch, 1);
}
#define __CORVIDA_PUTC(c) __corvida_putc(c)
static void __corvida_halt(int status) {
    _exit(status);
}
#else
typedef unsigned int __corvida_size_t;
typedef int __corvida_ptrdiff_t;
typedef int __corvida_intptr_t;
typedef unsigned int __corvida_uintptr_t;
#define __CORVIDA_LONG_MAX 2147483647L
/* A byte stored at data address 0xFFFFFFFF goes to the program's output. The macro saves
   printf a call per character. */
#define __CORVIDA_PUTC(c) (*(volatile char*)-1 = (char)(c))
static void __corvida_putc(int c) {
    __CORVIDA_PUTC(c);
}
/* Ends the run with `status` as the program's result (the run's exit value), as if main had
   returned it: the compiler puts it in the result register and jumps to record 0. */
static void __corvida_halt(int status) {
    __builtin_corvida_exit(status);
}
#endif

/* The exit value of abort() and of a failed assert. */
#define __CORVIDA_ABORT_STATUS 134

static void __corvida_puts_raw(const char* s) {
    while (*s)
        __corvida_putc(*s++);
}

static void __corvida_put_decimal(unsigned int v) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        __corvida_putc(digits[--n]);
}

/* The long long operations that compiled code calls. */
#include <corvida_int64.h>
/* The bit counts behind __builtin_clz and friends. */
#include <corvida/bits.h>


#endif
