/* A program that includes no header and declares the library functions it uses itself, as
   older code and benchmarks do: the link step finds them in the runtime library. */
typedef __SIZE_TYPE__ size_t;

int printf(const char* format, ...);
int puts(const char* s);
int putchar(int c);
size_t strlen(const char* s);
int strcmp(const char* a, const char* b);
void* memset(void* p, int c, size_t n);
void* malloc(size_t n);
void free(void* p);
int atoi(const char* s);
int abs(int v);
double atof(const char* s);

int main(void) {
    char* buffer = malloc(16);
    memset(buffer, 'x', 15);
    buffer[15] = '\0';
    puts(buffer);
    printf("%u %d %d\n", (unsigned)strlen(buffer), strcmp(buffer, "xx") > 0, atoi("-42"));
    printf("%d %.4f\n", abs(-7), atof("1.41421356"));
    putchar('!');
    putchar('\n');
    free(buffer);
    return 0;
}
