/* A C89 program that calls library functions without declaring them at all (implicit
   declarations): the compiler warns, and the link step still finds them. The printf family
   takes its doubles as declared functions do. */
int main() {
    char text[32];
    puts("implicit");
    printf("%d %s\n", 12, "twelve");
    sprintf(text, "%05d", 42);
    puts(text);
    printf("%d\n", (int)strlen(text));
    printf("%.3f %d %g\n", 2.5, 7, 1.0 / 3);
    snprintf(text, sizeof text, "%d:%.2f", 1, 0.126);
    puts(text);
    return 0;
}
