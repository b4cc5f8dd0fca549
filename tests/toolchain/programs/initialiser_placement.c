/* Where each initialiser of a brace list lands, printed byte by byte for static and automatic
   objects alike.
   Continuation: initialisers that follow a designator continue after the designated element in
   the innermost subobject it names, and move out to the enclosing one once that one is full; an
   array of unknown size takes its length from the largest index reached. Elided braces pass over
   unnamed bit-fields.
   Overrides: a later initialiser for a subobject an earlier one set replaces the whole subobject
   when it is a braced list or an expression; elided braces and a designator into it change only
   what they name; a union keeps the member named again and drops the one it held for another;
   a designator into a structure an expression set starts it from zero. */
#include <stdio.h>

/* overriding elements and eliding braces are what is tested */
#pragma GCC diagnostic ignored "-Woverride-init"
#pragma GCC diagnostic ignored "-Wmissing-braces"

struct row {
    int cells[3];
    int total;
};

struct frame {
    int id;
    struct row row;
    int tail;
};

union word {
    int whole;
    short halves[2];
};

struct tagged {
    union word w;
    int after;
    int last;
};

struct flags {
    int low : 3;
    int : 4;
    int high : 5;
    int rest;
};

struct holder {
    struct flags f;
    int z;
};

struct padded_end {
    int n;
    int : 5;
};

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

/* The unnamed bit-fields of an automatic object hold whatever was there before: its named
   members are printed instead. */
static void print_holders(const char* name, const struct holder* h, unsigned count) {
    printf("%s:", name);
    for (unsigned i = 0; i < count; i++)
        printf(" %d %d %d %d", h[i].f.low, h[i].f.high, h[i].f.rest, h[i].z);
    printf("\n");
}

static void print_ends(const char* name, const struct padded_end* e, unsigned count) {
    printf("%s:", name);
    for (unsigned i = 0; i < count; i++)
        printf(" %d", e[i].n);
    printf("\n");
}

#define PRINT_EACH(print, x) print(#x, x, (unsigned)(sizeof(x) / sizeof(x)[0]))

/* the element after a nested designator, and the length it gives the array */
static int after_nested[][3] = {1, 2, 3, 4, 5, [3][1] = 6, 7};
/* continuing moves on to the next row, and a later designator goes back */
static int rows_wrap[][3] = {[1][2] = 1, 2, 3, [0][1] = 4, 5, 6, 7};
/* structs inside an array: the rest of the member array, then the next member, then the next
   element with its braces elided */
static struct row in_array[] = {[0].cells[1] = 1, 2, 3, 4, [2].total = 9, 10, 11};
/* an array inside a struct inside a struct, continuing out two levels */
static struct frame in_struct = {.row.cells[2] = 5, 6, 7};
/* a union member ends the union: the next initialiser goes to the member after it */
static struct tagged after_union = {.w.halves[0] = 3, 4, 5};
static struct tagged after_whole = {.w.whole = -2, 8, 9};
/* unnamed bit-fields take no initialiser */
static struct holder skips_padding[] = {[0].f.low = 1, 2, 3, 4, 5};
/* three levels deep, out to the last element */
static int cube[2][2][2] = {[0][1][0] = 1, 2, 3, 4, 5};
/* a designated aggregate without braces takes the initialisers that follow it */
static int elided[][3] = {[1] = 1, 2, 3, 4, [0][2] = 5};
static struct frame elided_member = {.row = 1, 2, 3, 4, 5};
/* elided braces pass over unnamed bit-fields, inside and at the end of a struct */
static struct holder elided_padding[] = {1, 2, 3, 4, 5, 6, 7, 8};
static struct padded_end ends[] = {1, 2, 3, 4, 5};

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

static void continuation(void) {
    DUMP(after_nested);
    DUMP(rows_wrap);
    DUMP(in_array);
    DUMP(in_struct);
    DUMP(after_union);
    DUMP(after_whole);
    DUMP(skips_padding);
    DUMP(cube);
    DUMP(elided);
    DUMP(elided_member);
    DUMP(elided_padding);
    DUMP(ends);

    int seven = 7;
    int local_after_nested[][3] = {1, 2, 3, 4, 5, [3][1] = 6, seven};
    int local_rows_wrap[][3] = {[1][2] = 1, 2, 3, [0][1] = 4, 5, 6, seven};
    struct row local_in_array[] = {[0].cells[1] = 1, 2, 3, seven, [2].total = 9, 10, 11};
    struct frame local_in_struct = {.row.cells[2] = 5, 6, seven};
    struct tagged local_after_union = {.w.halves[0] = 3, 4, seven};
    struct holder local_skips_padding[] = {[0].f.low = 1, 2, 3, 4, seven};
    int local_cube[2][2][2] = {[0][1][0] = 1, 2, 3, 4, seven};
    int local_elided[][3] = {[1] = 1, 2, 3, seven, [0][2] = 5};
    struct frame local_elided_member = {.row = 1, 2, 3, 4, seven};
    struct holder local_elided_padding[] = {1, 2, 3, 4, 5, 6, 7, seven};
    struct padded_end local_ends[] = {1, 2, 3, 4, seven};
    DUMP(local_after_nested);
    DUMP(local_rows_wrap);
    DUMP(local_in_array);
    DUMP(local_in_struct);
    DUMP(local_after_union);
    PRINT_EACH(print_holders, local_skips_padding);
    DUMP(local_cube);
    DUMP(local_elided);
    DUMP(local_elided_member);
    PRINT_EACH(print_holders, local_elided_padding);
    PRINT_EACH(print_ends, local_ends);
}

static void overrides(void) {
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
}

int main(void) {
    continuation();
    overrides();
    return 0;
}
