/* The runtime library against the host's C library: formatted output, strings, conversions,
   character classes, sorting and searching, the heap. */
#include <assert.h>
#include <ctype.h>
#include <limits.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Six groups of library calls run one after another from main, and each prints what the calls
   returned or wrote, so the output can be compared as text. Results the standard leaves open are
   reduced before printing: comparisons become a test of sign, pointers become a test or the text
   they point at, and character classes become zero or one. Larger sets of results are folded into
   a hash. Each group builds its own data, so the groups depend on each other only through the
   state of the heap and the output order. */
static void formats(void) {
    static const int ints[] = {0, 1, -1, 42, -42, 255, 100000, INT_MAX, INT_MIN};
    static const char* const int_formats[] = {
        "[%d]",   "[%i]",    "[%5d]",    "[%-5d]",  "[%05d]",  "[%+d]",     "[% d]",   "[%.3d]",
        "[%.0d]", "[%8.3d]", "[%-8.3d]", "[%+08d]", "[% 06d]", "[%u]",      "[%x]",    "[%X]",
        "[%#x]",  "[%#X]",   "[%o]",     "[%#o]",   "[%#.0o]", "[%#8x]",    "[%#08x]", "[%-#10o]",
        "[%hd]",  "[%hhd]",  "[%hu]",    "[%hhx]",  "[%.0x]",  "[%010.4u]",
    };
    /* Every format is applied to every value, one output line per format, so a difference points
       to a single conversion. */
    for (size_t f = 0; f < sizeof int_formats / sizeof int_formats[0]; f++) {
        for (size_t i = 0; i < sizeof ints / sizeof ints[0]; i++)
            printf(int_formats[f], ints[i]);
        printf("\n");
    }
    printf("[%ld][%lu][%lx][%li]\n", -123456L, 4000000000UL, 0xABCDEFUL, 7L);
    printf("[%zu][%td]\n", sizeof(int), (ptrdiff_t)-5);
    printf("[%c][%3c][%-3c][%c]\n", 'a', 'b', 'c', 200);
    printf("[%s][%8s][%-8s][%.2s][%8.3s][%-8.1s][%.0s][%s]\n", "abc", "abc", "abc", "abc", "abcdef",
           "xyz", "gone", "");
    /* A negative width from * means left-justified in its absolute value, and a negative precision
       counts as none given. The last item takes width 6 and precision 2, giving four spaces and
       "he". */
    printf("[%*d][%-*d][%*d][%.*d][%.*d][%*.*s]\n", 6, 42, 6, 42, -6, 42, 4, 7, -1, 7, 6, 2,
           "hello");
    printf("[%%][%d%%]\n", 50);
    int n = printf("count me");
    printf(" %d\n", n);
    char buf[32];
    int w = sprintf(buf, "%s-%d-%x", "id", -12, 0xfeed);
    printf("%s %d\n", buf, w);
    /* The result is the length the full text needs, not what was stored: buf holds "12345" and w
       is 9. With size 1 only the terminator is stored, and with size 0 the buffer may be null. */
    w = snprintf(buf, 6, "%d", 123456789);
    printf("%s %d\n", buf, w);
    w = snprintf(buf, 1, "abc");
    printf("[%s] %d\n", buf, w);
    w = snprintf(NULL, 0, "%05d", 3);
    printf("%d\n", w);
    puts("puts line");
    putchar('p');
    putchar('\n');
}

static void strings(void) {
    char a[32] = "hello";
    char b[32];
    strcpy(b, a);
    strcat(b, ", world");
    /* strncat adds at most three characters and then a terminator, giving "helloabc"; b was copied
       earlier and is unaffected. */
    strncat(a, "abcdef", 3);
    printf("%s|%s|%d|%d\n", a, b, (int)strlen(a), (int)strlen(""));
    printf("%d %d %d %d\n", strcmp("abc", "abd") < 0, strcmp("b", "a") > 0, strcmp("x", "x"),
           strncmp("abcdef", "abcxyz", 3));
    /* Bytes compare as unsigned char, so 0xff ranks above 'a' even where plain char is signed. */
    printf("%d %d\n", strcmp("\xff", "a") > 0, memcmp("a\x80", "a\x01", 2) > 0);
    printf("%s %s %s\n", strchr(b, 'o'), strrchr(b, 'o'), strstr(b, "wor"));
    /* The terminator counts as part of the string for strchr, and an empty search string matches
       at the start. */
    printf("%d %d %d\n", strchr(b, 'z') == NULL, strchr(b, 0) == b + strlen(b), strstr(b, "") == b);
    printf("%d %d %s\n", (int)strspn("aabbcd", "ab"), (int)strcspn("hello", "lo"),
           strpbrk("key=value", "=:"));
    char pad[8];
    memset(pad, 'x', sizeof pad);
    /* strncpy fills the rest of its five bytes with zeros, so pad[2] and pad[4] are 0 while pad[5]
       keeps its 'x'. */
    strncpy(pad, "ab", 5);
    printf("%d %d %d %c\n", pad[0], pad[2], pad[4], pad[5]);
    char overlap[16] = "abcdefghij";
    /* Source and destination overlap, first moving up and then down, so memmove has to cope with
       both directions. This one gives "ababcdehij". */
    memmove(overlap + 2, overlap, 5);
    printf("%s ", overlap);
    memmove(overlap, overlap + 3, 5);
    printf("%s ", overlap);
    memcpy(overlap, "XY", 2);
    printf("%s %s\n", overlap, (char*)memchr(overlap, 'g', 10));
    char line[] = "  split,these;;words  ";
    /* strtok writes terminators into line, which is why it is an array and not a pointer to a
       literal. Runs of separators yield no empty tokens: split, these, words. */
    for (char* t = strtok(line, " ,;"); t; t = strtok(NULL, " ,;"))
        printf("<%s>", t);
    printf("\n");
}

static void conversions(void) {
    static const char* const inputs[] = {
        "0",  "42", "-42", "  +17x",      "0x1F",     "0X1f",  "077", "0x",
        "-0", "zz", "",    "  -21474836", "21474836", "12abc", "0xg", "\t\n 9"};
    for (size_t i = 0; i < sizeof inputs / sizeof inputs[0]; i++) {
        char* end;
        long v10 = strtol(inputs[i], &end, 10);
        /* The offset must be taken before the next strtol overwrites end. It is 0 when nothing
           converts, as for "zz"; "0x1F" gives 0 after one character in base 10 and 31 after four
           in base 0. */
        int used10 = (int)(end - inputs[i]);
        long v0 = strtol(inputs[i], &end, 0);
        int used0 = (int)(end - inputs[i]);
        long v16 = strtol(inputs[i], &end, 16);
        printf("%ld/%d %ld/%d %ld/%d %d\n", v10, used10, v0, used0, v16, (int)(end - inputs[i]),
               atoi(inputs[i]));
    }
    /* Only values that fit 32 bits: long is wider on some hosts. */
    printf("%ld %ld\n", strtol("-2147483648", NULL, 10), strtol("2147483647", NULL, 10));
    printf("%ld %ld %lu %lu\n", strtol("z", NULL, 36), strtol("-101", NULL, 2),
           strtoul("4294967295", NULL, 10), strtoul("ff", NULL, 16));
    printf("%d %d %ld\n", abs(-5), abs(INT_MAX), labs(-70000L));
    /* Division truncates towards zero and the remainder takes the sign of the dividend: -17 by 5
       gives -3 and -2. */
    div_t d = div(-17, 5);
    ldiv_t ld = ldiv(70000L, -3L);
    printf("%d %d %ld %ld\n", d.quot, d.rem, ld.quot, ld.rem);
}

static void classes(void) {
    int (*tests[])(int) = {isalnum, isalpha, isblank, iscntrl, isdigit, isgraph,
                           islower, isprint, ispunct, isspace, isupper, isxdigit};
    for (size_t t = 0; t < sizeof tests / sizeof tests[0]; t++) {
        unsigned h = 0;
        for (int c = -1; c < 256; c++)
            h = h * 31 + (tests[t](c) != 0) * (unsigned)(c + 2);
        printf("%u ", h);
    }
    printf("\n");
    for (int c = 0; c < 128; c++)
        putchar(c < 32 ? '.' : toupper(c));
    putchar('\n');
    for (int c = 0; c < 128; c++)
        putchar(c < 32 ? '.' : tolower(c));
    printf("\n%d %d\n", toupper(-1), tolower(200));
}

struct record {
    int key;
    char name[8];
};

static int by_key(const void* a, const void* b) {
    const struct record* x = a;
    const struct record* y = b;
    /* Subtracting the two tests gives -1, 0 or 1 without the overflow that subtracting keys could
       cause. */
    return (x->key > y->key) - (x->key < y->key);
}

static int by_int(const void* a, const void* b) {
    int x = *(const int*)a, y = *(const int*)b;
    return x < y ? -1 : x > y;
}

static void sorting(void) {
    int v[50];
    unsigned seed = 12345;
    for (int i = 0; i < 50; i++) {
        seed = seed * 1103515245u + 12345u;
        /* Values run from -500 to 499, so the 10000 searched for below cannot be present. */
        v[i] = (int)(seed >> 16) % 1000 - 500;
    }
    qsort(v, 50, sizeof v[0], by_int);
    for (int i = 0; i < 50; i++)
        printf("%d ", v[i]);
    printf("\n");
    int key = v[17];
    int* hit = bsearch(&key, v, 50, sizeof v[0], by_int);
    int missing = 10000;
    /* Values may repeat and bsearch may return any equal element, so the value found is checked
       and not its index. */
    printf("%d %d\n", hit && *hit == key, bsearch(&missing, v, 50, sizeof v[0], by_int) == NULL);

    struct record recs[5] = {{5, "five"}, {1, "one"}, {4, "four"}, {2, "two"}, {3, "three"}};
    qsort(recs, 5, sizeof recs[0], by_key);
    for (int i = 0; i < 5; i++)
        printf("%d:%s ", recs[i].key, recs[i].name);
    printf("\n");
    /* Sorting zero or one element must leave the array as it was, so v[0] is still the smallest. */
    qsort(v, 0, sizeof v[0], by_int);
    qsort(v, 1, sizeof v[0], by_int);
    printf("%d\n", v[0]);
}

static void heap(void) {
    char* blocks[20];
    for (int i = 0; i < 20; i++) {
        /* One byte beyond the text is for the terminator; block 0 holds nothing else. */
        blocks[i] = malloc((size_t)(i * 13 + 1));
        memset(blocks[i], 'a' + i, (size_t)(i * 13));
        blocks[i][i * 13] = 0;
    }
    /* Freeing every second block leaves gaps between live ones. The new 7-byte blocks just fit
       "reused" with its terminator, and the hash below shows whether the odd blocks kept their
       letters. */
    for (int i = 0; i < 20; i += 2)
        free(blocks[i]);
    for (int i = 0; i < 20; i += 2) {
        blocks[i] = malloc(7);
        strcpy(blocks[i], "reused");
    }
    unsigned h = 0;
    for (int i = 0; i < 20; i++)
        for (char* p = blocks[i]; *p; p++)
            h = h * 33 + (unsigned char)*p;
    printf("heap %u\n", h);
    int* grown = malloc(4 * sizeof(int));
    for (int i = 0; i < 4; i++)
        grown[i] = i + 1;
    /* Only the first four values carry over and the added elements are indeterminate, so the last
       one is written before it is printed. */
    grown = realloc(grown, 1000 * sizeof(int));
    grown[999] = 5;
    printf("%d %d %d\n", grown[0], grown[3], grown[999]);
    int* zeros = calloc(100, sizeof(int));
    int z = 0;
    for (int i = 0; i < 100; i++)
        z |= zeros[i];
    /* With a null pointer realloc acts as malloc. */
    int* fresh = realloc(NULL, 8);
    printf("%d %d\n", z, fresh != NULL);
    free(fresh);
    free(zeros);
    free(grown);
    for (int i = 0; i < 20; i++)
        free(blocks[i]);
    free(NULL);
    /* After everything is freed, one large block fits again. */
    char* big = malloc(100000);
    printf("%d\n", big != NULL);
    free(big);
}

int main(void) {
    bool ok = true;
    assert(ok);
    printf("%d %d %d %d\n", ok, (bool)5, CHAR_BIT, (int)offsetof(struct record, name));
    printf("%d %d %u %d %d\n", INT8_MIN, INT16_MAX, UINT32_MAX, SCHAR_MIN, SHRT_MIN);
    int32_t i32 = INT32_MIN;
    uint8_t u8 = 300 & 0xFF;
    printf("%d %u\n", i32, u8);
    formats();
    strings();
    conversions();
    classes();
    sorting();
    heap();
    return 0;
}
