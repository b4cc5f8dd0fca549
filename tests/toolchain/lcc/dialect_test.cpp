// The C that programs are written in: what is accepted with a warning, the constructs left out,
// each rejected with a diagnostic that names it, and misuses of the extensions that are accepted,
// rejected at the construct as gcc rejects them.

#include "compiler.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {
namespace {

// Feeds small C programs to the compiler and checks its verdict on them. Programs that must be
// refused sit in two constant tables, and one parameterised test, RejectedTest, takes a
// RejectedCase from either, compiles its source and compares the diagnostic from the line number
// to its last character. The Dialect tests below it cover accepted programs: each holds its own
// source, runs it through runProgram and judges it by printed output or exit value. One of them
// also calls the compiler directly, to read the list of warnings. The tests share no changing
// state, so they can run in any order.
struct RejectedCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // The expected positions count one line more than this text has: "int x asm(...)" stands on
    // its first line, yet the diagnostic is expected at 2:7.
    const char* source;
    // Begins with the colon before the line number and is compared as a whole, so a changed column
    // or one more character at the end fails the case.
    const char* expected; // the diagnostic after the file name
};

// Columns point at the token that brings the construct in, not at the start of the declaration:
// for vector_size the expected column is 31, where the attribute's own name begins, past the
// "__attribute__((" at column 16. The two complex cases differ because the message quotes the
// keyword as the program spelled it.
const RejectedCase kUnsupported[] = {
    {"InlineAssemblyStatement", "int main(void) {\n    __asm__ volatile(\"nop\");\n}\n",
     ":3:5: error: inline assembly is not supported"},
    {"InlineAssemblyLabel", "int x asm(\"y\");\nint main(void) { return 0; }\n",
     ":2:7: error: inline assembly is not supported"},
    {"NestedFunction", "int main(void) {\n    int inner(void) { return 1; }\n    return 0;\n}\n",
     ":3:9: error: nested functions are not supported"},
    {"ComputedGoto", "int main(void) {\n    void *p = 0;\n    goto *p;\n}\n",
     ":4:5: error: computed goto is not supported"},
    {"LabelAddress", "int main(void) {\nhere:\n    return &&here != 0;\n}\n",
     ":4:12: error: label addresses (computed goto) are not supported"},
    {"VectorType",
     "typedef int v4 __attribute__((vector_size(16)));\nint main(void) { return 0; }\n",
     ":2:31: error: vector types are not supported"},
    {"ComplexType", "_Complex double z;\nint main(void) { return 0; }\n",
     ":2:1: error: complex types ('_Complex') are not supported"},
    {"GnuComplexType", "__complex__ float z;\nint main(void) { return 0; }\n",
     ":2:1: error: complex types ('__complex__') are not supported"},
};

// Misuses of the C99, C11 and GNU extensions the compiler accepts, rejected as gcc rejects them.
const RejectedCase kMisused[] = {
    {"FlexibleArrayInAutomaticObject",
     "struct s { int n; int a[]; };\nint main(void) {\n    struct s y = {1, {2}};\n    return "
     "y.n;\n}\n",
     ":4:22: error: non-static initialization of a flexible array member"},
    {"FlexibleArrayEmptyInAutomaticObject",
     "struct s { int n; int a[]; };\nint main(void) {\n    struct s y = {1, {}};\n    return "
     "y.n;\n}\n",
     ":4:22: error: non-static initialization of a flexible array member"},
    {"FlexibleArrayInNestedStruct",
     "struct s { int n; int a[]; };\nstruct w { int k; struct s in; };\nstruct w x = {1, {2, "
     "{3}}};\nint main(void) { return 0; }\n",
     ":4:22: error: initialization of a flexible array member in a nested context"},
    {"FlexibleArrayInArrayElement",
     "struct s { int n; int a[]; };\nstruct s x[2] = {{1, {2}}, {3}};\nint main(void) { return "
     "0; }\n",
     ":3:22: error: initialization of a flexible array member in a nested context"},
    // a compound literal is never of static storage for this, not even at file scope
    {"FlexibleArrayInCompoundLiteral",
     "struct s { int n; int a[]; };\nint main(void) {\n    return (struct s){1, {2}}.n;\n}\n",
     ":4:26: error: non-static initialization of a flexible array member"},
    {"FlexibleArrayInFileScopeCompoundLiteral",
     "struct s { int n; int a[]; };\nstruct s *p = &(struct s){1, {2, 3}};\nint main(void) { "
     "return 0; }\n",
     ":3:30: error: non-static initialization of a flexible array member"},
    {"FlexibleArrayEmptyInCompoundLiteral",
     "struct s { int n; int a[]; };\nint main(void) {\n    return (struct s){.a = {}, .n = "
     "1}.n;\n}\n",
     ":4:28: error: non-static initialization of a flexible array member"},
    // a structure that is a value has no place to assign to, bit-fields included
    {"AssignToMemberOfCallResult",
     "struct s { long long wide : 40; };\nstruct s f(void);\nint main(void) {\n    f().wide "
     "+= 1.5;\n    return 0;\n}\n",
     ":5:14: error: expression is not assignable"},
    {"IncrementMemberOfCommaResult",
     "struct s { int n; } x;\nint main(int argc, char **argv) {\n    (argc, x).n++;\n    return "
     "0;\n}\n",
     ":4:16: error: expression is not assignable"},
    // a conditional is a value even when its condition is a constant that picks one operand
    {"AssignToMemberOfConditionalFalse",
     "struct s { int n; } x;\nint main(void) {\n    (0 ? x : x).n = 2;\n    return 0;\n}\n",
     ":4:19: error: expression is not assignable"},
    {"IncrementMemberOfConditionalTrue",
     "struct s { int n; } x, y;\nint main(void) {\n    (1 ? x : y).n++;\n    return 0;\n}\n",
     ":4:18: error: expression is not assignable"},
    {"AssignToConditionalScalar",
     "int x, y;\nint main(void) {\n    (1 ? x : y) = 3;\n    return 0;\n}\n",
     ":4:17: error: expression is not assignable"},
    {"AddressOfConditionalScalar",
     "int x, y;\nint main(void) {\n    int *p = &(0 ? x : y);\n    return *p;\n}\n",
     ":4:14: error: cannot take the address of an rvalue"},
    {"ArrayOfOverAlignedPointers",
     "int * __attribute__((aligned(16))) arr[2];\nint main(void) { return 0; }\n",
     ":2:39: error: alignment of array elements is greater than element size"},
    {"AlignmentNotAPowerOfTwo",
     "int x __attribute__((aligned(3)));\nint main(void) { return 0; }\n",
     ":2:22: error: requested alignment '3' is not a positive power of 2"},
    {"AlignmentTooLarge", "int x __attribute__((aligned(8192)));\nint main(void) { return 0; }\n",
     ":2:22: error: requested alignment '8192' is too large"},
    {"AlignasBelowNaturalAlignment",
     "int main(void) {\n    _Alignas(1) int y = 0;\n    return y;\n}\n",
     ":3:5: error: '_Alignas' specifiers cannot reduce the alignment of 'y'"},
    {"AlignasBelowNaturalAlignmentOfMember",
     "struct s {\n    _Alignas(2) double d;\n};\nint main(void) { return 0; }\n",
     ":3:5: error: '_Alignas' specifiers cannot reduce the alignment of 'd'"},
    {"ArrayOfElementsAlignedBeyondTheirSize",
     "typedef int int8 __attribute__((aligned(8)));\nint8 table[3];\nint main(void) { return "
     "0; }\n",
     ":3:11: error: alignment of array elements is greater than element size"},
    {"GotoIntoTheScopeOfAVariableLengthArray",
     "int main(void) {\n    int n = 3;\n    goto inside;\n    {\n        int a[n];\n    "
     "inside:\n        a[0] = 1;\n    }\n    return 0;\n}\n",
     ":4:5: error: jump into scope of identifier with variably modified type"},
    {"SwitchIntoTheScopeOfAVariableLengthArray",
     "int main(void) {\n    int n = 3;\n    switch (n) {\n        int a[n];\n    case 1:\n   "
     "     return 0;\n    }\n    return 1;\n}\n",
     ":6:5: error: switch jumps into scope of identifier with variably modified type"},
    {"VariableLengthArrayWithInitializer",
     "int main(void) {\n    int n = 3;\n    int a[n] = {0};\n    return a[0];\n}\n",
     ":4:14: error: variable-sized object may not be initialized"},
    {"StaticVariableLengthArray",
     "int main(void) {\n    int n = 3;\n    static int a[n];\n    return a[0];\n}\n",
     ":4:16: error: storage size of 'a' isn't constant"},
    {"VariableLengthArrayAtFileScope", "int n = 3;\nint a[n];\nint main(void) { return 0; }\n",
     ":3:6: error: variable length array at file scope"},
    {"VariableLengthArrayMember",
     "int main(void) {\n    int n = 3;\n    struct s {\n        int a[n];\n    } x;\n    "
     "return x.a[0];\n}\n",
     ":5:13: error: a member of a structure or union cannot have a variably modified type"},
    {"UnspecifiedBoundOutsideAPrototype", "int main(void) {\n    int a[*];\n    return 0;\n}\n",
     ":3:10: error: '[*]' not allowed in other than function prototype scope"},
};

// Has no state of its own; it only gives TEST_P its parameter type, which lets both tables below
// use the same test body.
class RejectedTest : public ::testing::TestWithParam<RejectedCase> {};

// Passes only if the compile fails and the diagnostic matches exactly. To add a case, extend a
// table; this body needs no change as long as the expected text starts at its first colon.
TEST_P(RejectedTest, IsRejectedAtTheConstruct) {
    const RejectedCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    EXPECT_FALSE(run.compiled);
    // The first colon ends the file name, which is left out of the comparison because the tables
    // don't hold it. This relies on the name having no colon in it.
    const size_t colon = run.diagnostic.find(':');
    // Has to be an ASSERT: with no colon found, substr(npos) in the next step would throw
    // std::out_of_range instead of showing the diagnostic.
    ASSERT_NE(colon, std::string::npos) << run.diagnostic;
    EXPECT_EQ(run.diagnostic.substr(colon), c.expected);
}

// The prefix goes in front of the test's name, as in
// Unsupported/RejectedTest.IsRejectedAtTheConstruct/NestedFunction, so one table or one case can
// be picked with a filter. The lambda replaces GoogleTest's default numbering with the case's
// name.
INSTANTIATE_TEST_SUITE_P(Unsupported, RejectedTest, ::testing::ValuesIn(kUnsupported),
                         [](const auto& info) { return std::string(info.param.name); });
// A second prefix keeps the two tables apart, so a name used in one may be used again in the
// other.
INSTANTIATE_TEST_SUITE_P(Misused, RejectedTest, ::testing::ValuesIn(kMisused),
                         [](const auto& info) { return std::string(info.param.name); });

// A call of an undeclared function declares it (C89) and warns; the build goes on.
TEST(Dialect, ImplicitDeclarationIsAWarning) {
    const std::string text =
        preprocess("#include <corvida.h>\nint main(void) {\n"
                   "    return twice(4);\n}\nint twice(int x) { return 2 * x; }\n");
    lcc::CompileResult r = lcc::compile(text);
    ASSERT_TRUE(r.ok) << r.diagnostic;
    // Exactly one warning: the definition of twice that follows agrees with the implicit int
    // declaration and must not add a second. Stopping here also protects the access to
    // warnings[0].
    ASSERT_EQ(r.warnings.size(), 1u);
    // Searches for the text instead of comparing the whole, since the file name comes before it.
    EXPECT_NE(r.warnings[0].find(":3:12: warning: implicit declaration of function 'twice'"),
              std::string::npos)
        << r.warnings[0];
    // The same program again, now run, to show that the call made through the implicit declaration
    // reaches the later definition: twice(4) gives 2 * 4 = 8 as main's result.
    ProgramRun run = runProgram("int main(void) {\n    return twice(4);\n}\n"
                                "int twice(int x) { return 2 * x; }\n");
    EXPECT_EQ(run.exitValue, 8);
}

// stderr goes to the same output port as stdout; stdin is always at its end.
TEST(Dialect, StandardStreamsShareTheOutputPort) {
    // The pieces are written by turns to stdout and stderr, so the expected string also proves
    // that their order is kept. The last printf calls three functions whose order of evaluation C
    // leaves open; that does no harm, as each gives -1: two reads at the end of input and a write
    // to stdin, which is refused and prints nothing.
    ProgramRun run = runProgram(R"(
#include <stdio.h>
int main(void) {
    fprintf(stdout, "out ");
    fprintf(stderr, "err%d ", 2);
    fputs("more", stderr);
    printf(" %d %d %d", getchar(), fgetc(stdin), fputc('x', stdin));
    return 0;
}
)");
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    EXPECT_EQ(run.output, "out err2 more -1 -1 -1");
}

// The macros gcc predefines for a 32-bit little-endian target.
TEST(Dialect, PredefinedMacrosDescribeThisTarget) {
    // An undefined name counts as 0 in #if, so "big " would be printed not only for a big-endian
    // target but also if both byte order macros were missing. Printing __BYTE_ORDER__ itself,
    // 1234, settles which value it has.
    ProgramRun run = runProgram(R"(
#include <stdio.h>
int main(void) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    printf("big ");
#endif
    printf("%d %d %d %d %d %d %d ", __CHAR_BIT__, __SIZEOF_INT__, __SIZEOF_LONG__,
           __SIZEOF_POINTER__, __SIZEOF_LONG_LONG__, __ILP32__, (int)sizeof(__SIZE_TYPE__));
    printf("%d %d %ld", __INT_MAX__ == 2147483647, __BYTE_ORDER__, __STDC_VERSION__);
    return 0;
}
)");
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    // The first seven numbers come from the first printf: 8 bits in a char, 4 bytes each for int,
    // long and pointer, 8 for long long, then __ILP32__ as 1 and a 4-byte size type. The int limit
    // check gives the next 1.
    EXPECT_EQ(run.output, "8 4 4 4 8 1 4 1 1234 201710");
}

// 'aligned' without a value asks for the largest alignment of any type here (a double's), after
// a '*' as among the specifiers.
TEST(Dialect, BareAlignedIsTheBiggestAlignment) {
    // Both objects have a smaller alignment by nature, 1 for the char and 4 for the pointer, so an
    // attribute that was ignored would show up as a number other than 8.
    ProgramRun run = runProgram(R"(
#include <stdio.h>
char c __attribute__((aligned));
int * __attribute__((aligned)) p;
int main(void) {
    printf("%d %d %d", __BIGGEST_ALIGNMENT__, (int)__alignof__(c), (int)__alignof__(p));
    return 0;
}
)");
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    EXPECT_EQ(run.output, "8 8 8");
}

} // namespace
} // namespace corvida::testing
