// Misuses of the C99, C11 and GNU extensions the compiler accepts: each is rejected with a
// diagnostic at the construct, as gcc rejects it.

#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {
namespace {

// Compiles small programs that misuse a language extension and checks that compilation fails with
// exactly the expected message at the expected position. The rows of kDialectErrors feed
// DialectErrorTest, which passes the source to runProgram, drops the file name from the diagnostic
// and compares the rest. The name field becomes the test's suffix, so it must be unique and made
// of letters, digits and underscores.
struct DialectErrorCase {
    const char* name;
    const char* source;
    const char* expected; // the diagnostic after the file name
};

const DialectErrorCase kDialectErrors[] = {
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
    {"FlexibleArrayInCompoundLiteral",
     "struct s { int n; int a[]; };\nint main(void) {\n    return (struct s){1, {2}}.n;\n}\n",
     ":4:26: error: initialization of a flexible array member in a compound literal is not "
     "supported"},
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

class DialectErrorTest : public ::testing::TestWithParam<DialectErrorCase> {};

TEST_P(DialectErrorTest, IsRejectedAtTheConstruct) {
    const DialectErrorCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    EXPECT_FALSE(run.compiled);
    // The first colon ends the file name. Cutting there drops the path, which the table does not
    // know, and keeps the colon that the expected texts begin with.
    const size_t colon = run.diagnostic.find(':');
    // Has to stop the test: substr throws std::out_of_range when given npos.
    ASSERT_NE(colon, std::string::npos) << run.diagnostic;
    // The rest must match in full, so a reworded message, a shifted column or a second reported
    // line fails the row.
    EXPECT_EQ(run.diagnostic.substr(colon), c.expected);
}

// Yields names such as DialectErrors/DialectErrorTest.IsRejectedAtTheConstruct/AlignmentTooLarge,
// which a test filter can select one by one.
INSTANTIATE_TEST_SUITE_P(DialectErrors, DialectErrorTest, ::testing::ValuesIn(kDialectErrors),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing
