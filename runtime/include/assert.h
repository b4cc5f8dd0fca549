/* No include guard: each inclusion defines assert anew by the current NDEBUG. */
#include <corvida.h>

#ifndef __CORVIDA_ASSERT_FAIL
#define __CORVIDA_ASSERT_FAIL
static void __corvida_assert_fail(const char* expr, const char* file, unsigned int line) {
    __corvida_puts_raw(file);
    __corvida_putc(':');
    __corvida_put_decimal(line);
    __corvida_puts_raw(": assertion failed: ");
    __corvida_puts_raw(expr);
    __corvida_putc('\n');
    __corvida_halt(__CORVIDA_ABORT_STATUS);
}
#endif

#undef assert
#ifdef NDEBUG
#define assert(expr) ((void)0)
#else
#define assert(expr) ((expr) ? (void)0 : __corvida_assert_fail(#expr, __FILE__, __LINE__))
#endif
