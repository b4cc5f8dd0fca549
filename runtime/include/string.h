/*
 * Byte and string routines written as plain loops that move one byte at a time, so pointers need
 * no alignment. The searching functions build on one another: strtok and strpbrk measure with
 * strcspn, which asks strchr about each character, and strstr tries strncmp at successive
 * positions. Nothing here allocates or checks room, so the caller must supply a destination large
 * enough. Only strtok keeps state between calls.
 */
#ifndef __CORVIDA_STRING_H
#define __CORVIDA_STRING_H
#include <corvida.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
typedef __corvida_size_t size_t;
#endif
#ifndef NULL
#define NULL ((void*)0)
#endif

static void* memcpy(void* dest, const void* src, size_t n) {
    unsigned char* d = (unsigned char*)dest;
    const unsigned char* s = (const unsigned char*)src;
    while (n--)
        *d++ = *s++;
    return dest;
}

static void* memmove(void* dest, const void* src, size_t n) {
    unsigned char* d = (unsigned char*)dest;
    const unsigned char* s = (const unsigned char*)src;
    /* The direction makes overlap work: each source byte is read before the copy overwrites it.
       With dest one above src, copying "abc" forwards would give "aaa", so that case runs from the
       end. Equal pointers need no copy. */
    if (d < s) {
        while (n--)
            *d++ = *s++;
    } else if (d > s) {
        d += n;
        s += n;
        while (n--)
            *--d = *--s;
    }
    return dest;
}

static void* memset(void* dest, int c, size_t n) {
    unsigned char* d = (unsigned char*)dest;
    while (n--)
        *d++ = (unsigned char)c;
    return dest;
}

static int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (; n; n--, p++, q++) {
        /* Bytes compare as unsigned, so 0x80 ranks above 0x7f. */
        if (*p != *q) return *p - *q;
    }
    return 0;
}

static void* memchr(const void* s, int c, size_t n) {
    const unsigned char* p = (const unsigned char*)s;
    for (; n; n--, p++) {
        if (*p == (unsigned char)c) return (void*)p;
    }
    return NULL;
}

static size_t strlen(const char* s) {
    const char* p = s;
    while (*p)
        p++;
    return (size_t)(p - s);
}

static char* strcpy(char* dest, const char* src) {
    char* d = dest;
    while ((*d++ = *src++) != 0) {
    }
    return dest;
}

/* Copies at most n characters and fills the rest of the n with zeros; no terminator is added
   when src is n characters or longer. */
static char* strncpy(char* dest, const char* src, size_t n) {
    char* d = dest;
    for (; n && *src; n--)
        *d++ = *src++;
    for (; n; n--)
        *d++ = 0;
    return dest;
}

static char* strcat(char* dest, const char* src) {
    strcpy(dest + strlen(dest), src);
    return dest;
}

static char* strncat(char* dest, const char* src, size_t n) {
    char* d = dest + strlen(dest);
    /* Here n limits the characters taken, not the size of dest. The terminator comes on top, so
       dest may need strlen(dest) + n + 1 bytes. */
    for (; n && *src; n--)
        *d++ = *src++;
    *d = 0;
    return dest;
}

static int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

static int strncmp(const char* a, const char* b, size_t n) {
    for (; n; n--, a++, b++) {
        if (*a != *b) return (unsigned char)*a - (unsigned char)*b;
        /* Both strings end here, so bytes after the terminator are never compared. */
        if (!*a) return 0;
    }
    return 0;
}

static char* strchr(const char* s, int c) {
    for (;; s++) {
        /* Testing for a match before the end lets c == 0 find the terminator itself. */
        if (*s == (char)c) return (char*)s;
        if (!*s) return NULL;
    }
}

static char* strrchr(const char* s, int c) {
    const char* found = NULL;
    for (;; s++) {
        if (*s == (char)c) found = s;
        if (!*s) return (char*)found;
    }
}

static size_t strspn(const char* s, const char* accept) {
    size_t n = 0;
    /* The s[n] test must come first: strchr also finds the terminator, so without it the scan
       would run past the end of s. */
    while (s[n] && strchr(accept, s[n]))
        n++;
    return n;
}

static size_t strcspn(const char* s, const char* reject) {
    size_t n = 0;
    while (s[n] && !strchr(reject, s[n]))
        n++;
    return n;
}

static char* strpbrk(const char* s, const char* accept) {
    s += strcspn(s, accept);
    return *s ? (char*)s : NULL;
}

static char* strstr(const char* haystack, const char* needle) {
    /* An empty needle gives n == 0, which strncmp calls equal at once, so haystack itself is
       returned. */
    size_t n = strlen(needle);
    for (;; haystack++) {
        if (!strncmp(haystack, needle, n)) return (char*)haystack;
        if (!*haystack) return NULL;
    }
}

static char* strtok(char* s, const char* delim) {
    static char* next;
    char* end;
    if (!s) s = next;
    if (!s) return NULL;
    s += strspn(s, delim);
    if (!*s) {
        next = NULL;
        return NULL;
    }
    end = s + strcspn(s, delim);
    /* The delimiter is overwritten in the caller's string, which must therefore be writable.
       "a,,b" split at "," gives "a" with next at the second comma; the following call skips that
       comma and returns "b", and the one after returns NULL. */
    if (*end) {
        *end = 0;
        next = end + 1;
    } else {
        next = NULL;
    }
    return s;
}

#endif
