/*
 * Classifies and converts characters by plain range comparisons rather than a lookup table, so any
 * int is a valid argument, negative ones included; the broader classes combine the narrower ones.
 */
#ifndef __CORVIDA_CTYPE_H
#define __CORVIDA_CTYPE_H
#include <corvida.h>

/* The "C" locale: ASCII only; EOF and bytes above 127 belong to no class. */
static int isdigit(int c) {
    return c >= '0' && c <= '9';
}
static int islower(int c) {
    return c >= 'a' && c <= 'z';
}
static int isupper(int c) {
    return c >= 'A' && c <= 'Z';
}
static int isalpha(int c) {
    return islower(c) || isupper(c);
}
static int isalnum(int c) {
    return isalpha(c) || isdigit(c);
}
static int isxdigit(int c) {
    return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
static int isblank(int c) {
    return c == ' ' || c == '\t';
}
/* The range runs from 9 to 13: tab, newline, vertical tab, form feed and carriage return. */
static int isspace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
static int iscntrl(int c) {
    return (c >= 0 && c < 32) || c == 127;
}
static int isprint(int c) {
    return c >= 32 && c < 127;
}
static int isgraph(int c) {
    return c > 32 && c < 127;
}
static int ispunct(int c) {
    return isgraph(c) && !isalnum(c);
}
/* Anything but an uppercase letter, EOF included, comes back unchanged; 'A' (65) gives 97. */
static int tolower(int c) {
    return isupper(c) ? c - 'A' + 'a' : c;
}
static int toupper(int c) {
    return islower(c) ? c - 'a' + 'A' : c;
}

#endif
