/* The u, U and u8 prefixes of character constants and strings: their types and sizes, UTF-16
   with surrogate pairs for u"", one code point per unit for U"", UTF-8 bytes for u8"", arrays
   initialised from them, and adjacent literals joined. */
#include <stdio.h>
#include <uchar.h>

static const char16_t greeting16[] = u"h\u00e9llo \U0001F600";
static const char32_t greeting32[] = U"h\u00e9llo \U0001F600";
static const char utf8[] = u8"h\u00e9llo \U0001F600";

int main(void) {
    const char16_t* p16 = u"ab"
                          u"\u20ac";
    const char32_t* p32 = U"x"
                          U"\U00010348";
    unsigned i;
    printf("sizes %u %u %u %u\n", (unsigned)sizeof(u'a'), (unsigned)sizeof(U'a'),
           (unsigned)sizeof(u"ab"), (unsigned)sizeof(U"ab"));
    printf("values %u %u %d\n", (unsigned)u'\u00e9', (unsigned)U'\U0001F600', u'a' - 100 < 0);
    printf("u16 %u:", (unsigned)(sizeof greeting16 / sizeof greeting16[0]));
    for (i = 0; greeting16[i]; i++)
        printf(" %04x", greeting16[i]);
    printf("\nu32 %u:", (unsigned)(sizeof greeting32 / sizeof greeting32[0]));
    for (i = 0; greeting32[i]; i++)
        printf(" %x", greeting32[i]);
    printf("\nu8 %u:", (unsigned)sizeof utf8);
    for (i = 0; utf8[i]; i++)
        printf(" %02x", (unsigned char)utf8[i]);
    printf("\njoined %04x %04x %04x %x %x\n", p16[0], p16[1], p16[2], p32[0], p32[1]);
    return 0;
}
