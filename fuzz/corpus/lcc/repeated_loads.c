/* Conditions that load the same element again, sometimes after it has changed. */
int a[8], b[8];
int *p[8];
volatile int *v;
int step(int i) { a[i & 7]++; return i; }
int main(void) {
    int n = 0;
    for (int r = 0; r < 2; r++)
        for (int i = 0; i < 8; i++) {
            int k = i;
            if (a[i] != 0 && a[i] < b[i]) n++;
            if (!(a[i] < 0 || b[i]) || a[i] < 3) n++;
            if ((r ? a[i] : 1) && a[i] < 2 && p[i] && *p[i] < 4) n++;
            /* ++k selects the next element and step(k) increments it, so the last a[k] needs a
               fresh load. */
            if (a[k] < 5 && ++k < 8 && a[k] < 5 && step(k) && a[k]) n++;
            if (*v && *v < 3 && (a[i] = 2) && a[i]) n++;
        }
    return n;
}
