/* Functions with more scalar locals than there are registers, in sequence and nested, so that
   the optimiser's allocator lets locals whose lifetimes do not overlap share one: values carried
   round loops, set before a loop and read after it, set on some iterations only, assigned inside call
   arguments (evaluated in either order), inside statement expressions and switches, and a
   function with goto, where no two locals may share. */
#include <stdio.h>

static unsigned int checksum;

static void note(const char* what, int value) {
    checksum = checksum * 37u + (unsigned int)value;
    printf("%s %d\n", what, value);
}

static int pair(int a, int b) {
    return a * 3 - b;
}

static int sequence(int n) {
    int total = 0;
    for (int a = 0; a < n; a++)
        total += a * 2;
    note("a", total);
    for (int b = n; b > 0; b--)
        total ^= b << 1;
    note("b", total);
    int c = total, d = n * 5, e = c - d, f = e * 3, g = f + c;
    note("c", pair(c, d));
    note("d", pair(e, f) + g);
    int h = 0, i = 1, j = 2, k = 3, l = 4, m = 5, o = 6, p = 7;
    for (int q = 0; q < n; q++) {
        h += i;
        i += j;
        j += k;
        k += l;
        l += m;
        m += o;
        o += p;
        p += h;
        note("q", h ^ p);
    }
    int r = h + i + j + k + l + m + o + p;
    return r + c;
}

static int carried(int n) {
    int seen = -1, last = 0, kept = 11;
    int previous = 5;
    for (int i = 0; i < n; i++) {
        note("previous", previous);
        previous = i * 3 + seen;
        /* lives only here, after `previous` is last named: yet `previous` is live here too, on
           its way to the next iteration */
        int late = i * 5 + n;
        note("late", late);
        if (i % 3 == 0) last = i * 7;
        if (i % 3 == 2) seen = last + seen;
        note("carried", seen);
    }
    int after = kept * 2;
    for (int i = 0; i < 4; i++)
        after += i;
    return seen + after + kept;
}

static int arguments(int x) {
    int a = 0, b = 0, c = 0, s = 0;
    s += pair(a = x + 1, b = x + 2);
    s += pair(b, c = a * 2) + a;
    s += c;
    int t = ({
        int u = s * 2, v = u + x;
        for (int w = 0; w < 3; w++)
            v += w * u;
        v;
    });
    switch (t & 3) {
    case 0: {
        int y = t + 1;
        s += y;
        break;
    }
    case 1: {
        int z = t - 1;
        s -= z;
    }
        /* fall through */
    default: {
        int y2 = s ^ t;
        s += y2;
    }
    }
    return s + t;
}

static int jumps(int n) {
    int a = 0, b = 1, c = 2, d = 3, e = 4, f = 5, g = 6, h = 7, i = 0, j = 9;
again:
    a += b;
    b += c;
    c += d;
    d += e;
    e += f;
    f += g;
    g += h;
    h += a;
    if (++i < n) goto again;
    int k = j;
    if (a & 1) goto done;
    k += 5;
done:
    note("jumps", a ^ b ^ c ^ d);
    return e + f + g + h + k;
}

int main(void) {
    for (int n = 0; n < 4; n++) {
        note("sequence", sequence(n * 3));
        note("carried", carried(n * 4 + 1));
        note("arguments", arguments(n - 2));
        note("jumps", jumps(n + 1));
    }
    printf("checksum %08x\n", checksum);
    return 0;
}
