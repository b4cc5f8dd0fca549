/* Sums the last column of a variable-length array, stepping r one row of m ints at a time, and
   adds the row size. main calls it with changing dimensions. */
int rows(int n, int m, int a[n][m]) {
    int s = 0;
    for (int (*r)[m] = a; r < a + n; ++r) s += (*r)[m - 1];
    return s + (int)sizeof a[0];
}
int proto(int n, int a[*][*], int b[const *]);
int main(void) {
    int n = 3, s = 0;
    for (int k = 0; k < 20; ++k) {
        int a[n + k % 3][n];
        typedef char line[k + 1];
        line l;
        l[k] = 1;
        for (int i = 0; i < n + k % 3; ++i)
            for (int j = 0; j < n; ++j) a[i][j] = i + j;
        /* This comes before the odd-k test, which would otherwise skip it. */
        if (k == 15) break;
        if (k % 2) continue;
        s += rows(n + k % 3, n, a) + (int)sizeof(int[n][k + 1]) + l[k];
    }
    {
        double d[n];
        d[0] = 1;
        goto out;
    }
out:
    return s;
}
