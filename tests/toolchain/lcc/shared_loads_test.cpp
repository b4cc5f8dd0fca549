// A word that a loop's condition loads twice from the same address: loaded once by the
// optimised code, unless the object is volatile. What whole programs print against the host,
// with the cases where the second load must stay, is the differential suite's
// (tests/toolchain/programs/repeated_loads.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace corvida::testing {
namespace {

std::string program(const char* qualifier) {
    return std::string("int table[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};\n") +
           qualifier +
           "int *gp = table;\n"
           "int f(void) {\n"
           "    int n = 0;\n"
           "    for (int r = 0; r < 2; r++)\n"
           "        for (int i = 0; i < 16; i++)\n"
           "            if (gp[i] != 0 && gp[i] < 5) n++;\n"
           "    return n;\n"
           "}\n"
           "int main(void) { return f(); }\n";
}

struct SharingCase {
    const char* name;
    const char* qualifier;
    int loadsSaved; // by the optimised code, against the straightforward one
};

// Test names and messages show the case's name, not its bytes.
void PrintTo(const SharingCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedLoads : public ::testing::TestWithParam<SharingCase> {};

TEST_P(SharedLoads, LoadsTheWordOnceUnlessVolatile) {
    const std::string source = program(GetParam().qualifier);
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(plain.exitValue, 16);
    EXPECT_EQ(optimised.exitValue, 16);
    // -O0: the pointer and the word, twice each
    EXPECT_EQ(countInFunction(plain.assembly, "f", "lw"), 4);
    EXPECT_EQ(countInFunction(plain.assembly, "f", "lw") -
                  countInFunction(optimised.assembly, "f", "lw"),
              GetParam().loadsSaved);
}

// a volatile pointer is loaded as often as the source says, and so is what it points to
const SharingCase kSharingCases[] = {
    {"PlainPointer", "", 2},
    {"VolatilePointer", "volatile ", 0},
};

INSTANTIATE_TEST_SUITE_P(Loads, SharedLoads, ::testing::ValuesIn(kSharingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing
