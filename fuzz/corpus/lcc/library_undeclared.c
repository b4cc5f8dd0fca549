/* Calls puts and strlen without declaring them, beside a declared printf. */
int printf(const char *, ...);
static int count = 3;
static int next(void) { return count += 2; }
int main() { puts("x"); printf("%d\n", next()); return strlen("abc"); }
