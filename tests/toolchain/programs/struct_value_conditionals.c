/* A conditional between structures is a value, whether its condition is a constant or not: its
   members read, its array members decay, it copies and passes by value. */
#include <stdio.h>

struct sample {
    int n;
    short pair[2];
    char tag;
};

static struct sample first = {1, {2, 3}, 'f'}, second = {4, {5, 6}, 's'};

static int weigh(struct sample s) {
    return s.n * 100 + s.pair[0] * 10 + s.pair[1];
}

/* a condition known only when the program runs */
static int chosen = 1;

int main(void) {
    struct sample local = {7, {8, 9}, 'l'};
    const short* halves = (0 ? first : local).pair;
    struct sample copy = 1 ? second : local;
    printf("%d %d %c %d %d\n", (1 ? first : second).n, (0 ? first : second).pair[1],
           (1 ? local : first).tag, halves[0] + halves[1], copy.pair[0]);
    printf("%d %d %d\n", weigh(0 ? first : local), weigh(chosen > 5 ? first : second),
           (chosen ? local : first).pair[1]);
    return 0;
}
