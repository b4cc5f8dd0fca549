/* A C89 program that calls library functions without declaring them at all (implicit
   declarations): the compiler warns, and the link step still finds them. */
int main() {
    char text[32];
    puts("implicit");
    printf("%d %s\n", 12, "twelve");
    sprintf(text, "%05d", 42);
    puts(text);
    printf("%d\n", (int)strlen(text));
    return 0;
}
