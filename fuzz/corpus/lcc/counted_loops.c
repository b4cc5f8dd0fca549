/* Loops that count up, down, in steps and near the unsigned limit, over static arrays that start
   out zero. */
void __initialize__(void) {}
static int m[8][8], out[8];
static short w[40];
static unsigned char bytes[32];
struct cell { short a; char t; int v; };
static struct cell cells[6];
int main(void) {
    int s = 0;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            int sum = 0;
            for (int k = 0; k < 8; k++)
                sum += m[i][k] * m[k][j];
            out[j] = sum;
        }
    for (int i = 39; i >= 1; i -= 2)
        w[i] = (short)(w[i - 1] + w[i + 1 - 2]);
    /* Counts down from the top of the unsigned range; the index 4294967295 - u runs from 0 to 31,
       covering bytes exactly. */
    for (unsigned u = 4294967295u; u >= 4294967264u; u--)
        s += bytes[4294967295u - u];
    /* Six passes, with i / 5 running from 0 to 5. */
    for (int i = 0; i != 30; i += 5)
        cells[i / 5].v = cells[i / 5].a * cells[i / 5].t;
    for (int i = 0; i < 32; i++) {
        if (bytes[i] > 200) break;
        s += bytes[i] + bytes[i + 0];
    }
    int j = 20;
    while (j > 0 && w[j] > w[j - 1]) {
        w[j + 1] = w[j];
        j--;
    }
    return s + j + out[3];
}
