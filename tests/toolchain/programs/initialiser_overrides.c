/* A later initialiser for a subobject that an earlier one set: a braced list or an expression
   replaces the whole subobject, elided braces and a designator into it change only what they
   name, a union keeps the member named again and drops the one it held for another, and a
   designator into a structure an expression set starts it from zero. Each object is printed
   byte by byte, static and automatic alike. */
#include <stdio.h>

/* overriding elements and eliding braces are what is tested */
#pragma GCC diagnostic ignored "-Woverride-init"
#pragma GCC diagnostic ignored "-Wmissing-braces"

struct point {
    int x, y;
};

struct line {
    struct point from;
    int width;
};

struct label {
    char text[4];
    int size;
};

union cell {
    short halves[2];
    char bytes[4];
    int whole;
};

static void dump(const char* name, const void* object, unsigned size) {
    const unsigned char* b = object;
    printf("%s %u:", name, size);
    for (unsigned i = 0; i < size; i++)
        printf(" %02x", b[i]);
    printf("\n");
}

#define DUMP(x) dump(#x, &(x), (unsigned)sizeof(x))

/* a braced list replaces the row, elided braces change its first element only */
static int braced_row[2][3] = {[0] = {1, 2, 3}, [0] = {[2] = 9}, [1] = {4, 5, 6}, [1] = 7};
static struct line braced_member = {.from.y = 3, .from = {4}, .width = 5};
static struct line braced_after_positional = {{1, 2}, 3, .from = {.y = 8}};
static struct label string_then_list = {"abc", 1, .text = {[1] = 'z'}};
static struct label list_then_string = {.text = {'p', 'q', 'r', 's'}, .text = "uv"};
static struct label string_then_element = {"abc", 2, .text[1] = 'Z'};
/* a union keeps the member named again, drops the one it held for another */
static union cell same_member = {.halves = {1, 2}, .halves[1] = 3};
static union cell other_member = {.halves = {1, 2}, .bytes[1] = 4};
static union cell cells[] = {{.whole = -1}, [1].bytes[2] = 5, [0] = 6, [1] = 7};
static union cell nested_again = {.halves[0] = 1, .halves[1] = 2, .halves[0] = 3};

int main(void) {
    DUMP(braced_row);
    DUMP(braced_member);
    DUMP(braced_after_positional);
    DUMP(string_then_list);
    DUMP(list_then_string);
    DUMP(string_then_element);
    DUMP(same_member);
    DUMP(other_member);
    DUMP(cells);
    DUMP(nested_again);

    int nine = 9;
    int local_braced_row[2][3] = {[0] = {1, 2, 3}, [0] = {[2] = nine}, [1] = {4, 5, 6}, [1] = 7};
    struct line local_braced_member = {.from.y = 3, .from = {nine}, .width = 5};
    struct label local_string_then_list = {"abc", 1, .text = {[1] = 'z'}};
    union cell local_cells[] = {{.whole = -1}, [1].bytes[2] = 5, [0] = nine, [1] = 7};
    DUMP(local_braced_row);
    DUMP(local_braced_member);
    DUMP(local_string_then_list);
    DUMP(local_cells);

    /* an expression for a structure replaces what was set in it, and a designator into a
       structure an expression set starts it from zero (only automatic objects take these) */
    struct point p = {5, 6};
    struct line expression_last = {.from.x = 1, .from = p, .width = 2};
    struct line designator_after_expression = {.from.y = 3, .from = p, .from.x = nine};
    struct line member_after_expression = {.from = p, .width = 4, .from.y = 7};
    struct line list_after_expression = {.from = p, .from = {.y = 2}};
    struct line elided_after_expression = {.from = p, .from = 1};
    struct line lines[2] = {[1].from = p, [1] = 2, 3};
    DUMP(expression_last);
    DUMP(designator_after_expression);
    DUMP(member_after_expression);
    DUMP(list_after_expression);
    DUMP(elided_after_expression);
    DUMP(lines);
    return 0;
}
