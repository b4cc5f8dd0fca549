/* Wide character constants and strings (wchar_t is a 32-bit int): universal character names,
   UTF-8 in the source, concatenation, and the wide string functions. */
#include <stdio.h>
#include <wchar.h>
static const wchar_t greeting[] = L"h\u00e9llo";
int main(void) {
    wchar_t c = L'x', e = L'\u00e9';
    const wchar_t* w = L"wide"
                       L" text";
    wchar_t buf[16];
    wcscpy(buf, w);
    printf("%d %d %u %u %d\n", c, e, (unsigned)wcslen(w),
           (unsigned)(sizeof greeting / sizeof greeting[0]), greeting[1]);
    printf("%d %d %d\n", wcscmp(buf, w), buf[5], (int)(wcschr(w, L't') - w));
    const wchar_t* mixed = L"\x41\101-é€😀";
    for (int i = 0; mixed[i]; i++)
        printf("%d ", mixed[i]);
    printf("%d %d\n", (int)sizeof(L'a'), L'€');
    return 0;
}
