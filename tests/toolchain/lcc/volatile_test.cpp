// An object declared volatile stays in memory, each access made as the source says, whether the
// qualifier is written in its declaration or comes with a typedef name (directly, through
// another typedef, or on a parameter): the code is the same either way, at both levels.

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace corvida::testing {
namespace {

// A loop over a counter and a sum that registers would otherwise hold; `declare` names the
// volatile type for both and for the parameter.
std::string program(const std::string& typedefs, const std::string& type) {
    return typedefs + "int f(" + type + " n) {\n" + "    " + type + " sum = 0;\n" + "    for (" +
           type + " i = 0; i < n; i++) sum += i;\n" + "    return sum;\n" + "}\n" +
           "int main(void) { return f(10); }\n";
}

struct Spelling {
    const char* name;
    const char* typedefs;
    const char* type;
};

void PrintTo(const Spelling& s, std::ostream* os) {
    *os << s.name;
}

class VolatileThroughTypedef : public ::testing::TestWithParam<Spelling> {};

TEST_P(VolatileThroughTypedef, CompilesAsTheQualifierWrittenOut) {
    for (int level : {0, 2}) {
        const ProgramRun written = runProgram(program("", "volatile int"), false, level);
        const ProgramRun named =
            runProgram(program(GetParam().typedefs, GetParam().type), false, level);
        ASSERT_TRUE(written.finished) << written.diagnostic;
        ASSERT_TRUE(named.finished) << named.diagnostic;
        EXPECT_EQ(named.exitValue, 45);
        EXPECT_EQ(named.assembly, written.assembly) << "at -O" << level;
        EXPECT_EQ(named.executed, written.executed) << "at -O" << level;
    }
}

const Spelling kSpellings[] = {
    {"Typedef", "typedef volatile int vint;\n", "vint"},
    {"TypedefOfTypedef", "typedef volatile int vint;\ntypedef vint counter;\n", "counter"},
    {"QualifierAfterName", "typedef int volatile vint;\n", "vint"},
    {"QualifierAddedToPlainTypedef", "typedef int word;\n", "volatile word"},
};

INSTANTIATE_TEST_SUITE_P(Spellings, VolatileThroughTypedef, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain typedef is not volatile: the optimised loop keeps its locals in registers.
TEST(VolatileThroughTypedef, PlainTypedefStaysInRegisters) {
    const ProgramRun plain = runProgram(program("typedef int word;\n", "word"), false, 2);
    const ProgramRun qualified = runProgram(program("", "volatile int"), false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    EXPECT_EQ(plain.exitValue, 45);
    EXPECT_LT(plain.executed, qualified.executed);
}

} // namespace
} // namespace corvida::testing
