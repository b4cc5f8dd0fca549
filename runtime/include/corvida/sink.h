/* Where formatted text goes, shared by the integer and floating-point conversions of printf. */
#ifndef __CORVIDA_SINK_H
#define __CORVIDA_SINK_H
#include <corvida.h>

/* Where formatted text goes: the output port, or a buffer of cap bytes of which the last is
   kept for the terminator. len counts every character produced, stored or not. */
typedef struct {
    int to_port;
    char* buf;
    __corvida_size_t cap;
    __corvida_size_t len;
} __corvida_sink;

static void __corvida_emit(__corvida_sink* out, int c) {
    if (out->to_port)
        __CORVIDA_PUTC(c);
    else if (out->len + 1 < out->cap)
        out->buf[out->len] = (char)c;
    out->len++;
}

static void __corvida_emit_repeat(__corvida_sink* out, int c, int n) {
    for (; n > 0; n--)
        __corvida_emit(out, c);
}

#define __CORVIDA_LEFT 1
#define __CORVIDA_PLUS 2
#define __CORVIDA_SPACE 4
#define __CORVIDA_ALT 8
#define __CORVIDA_ZERO 16

#endif
