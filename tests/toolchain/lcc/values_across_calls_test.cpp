// Values that must survive a call: where the optimised code keeps them (a spill slot, a
// callee-saved register, or no keeping at all) and that the program computes the same either
// way. What whole programs print against the host, through recursion and with every register
// taken, is the differential suite's (tests/toolchain/programs/values_across_calls.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

// The lines of function `name` (its label may carry a prefix: "m1.name"), up to the next
// function's label.
std::string functionBody(const std::string& assembly, const std::string& name) {
    std::istringstream lines(assembly);
    std::string line, body;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ':' && line.find("L.") == std::string::npos)
            inside = line == name + ":" || line == "m1." + name + ":";
        else if (inside)
            body += line + "\n";
    }
    return body;
}

int count(const std::string& text, const std::regex& pattern) {
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                          std::sregex_iterator()));
}

// Stores of expression temporaries to the frame: values parked in spill slots (and, in the
// straightforward code of a function with more locals than registers, stores to locals).
int frameStores(const std::string& body) {
    static const std::regex kSpill(
        R"((^|\n)(sw \$(2|8|9|1[0-5]|24|25)|s\.d \$f([02-9]|1[0-8])),-?[0-9]+\(\$sp\))");
    return count(body, kSpill);
}

// Callee-saved registers the prologue saves.
int calleeSavedRegisters(const std::string& body) {
    static const std::regex kSave(
        R"((^|\n)(sw \$(1[6-9]|2[0-3]|30)|s\.d \$f(2[02468]|30)),-?[0-9]+\(\$sp\))");
    return count(body, kSave);
}

// g and h are not static, so their calls stay calls.
const char* const kHelpers = "int g(int x) { return x * 3 + 1; }\n"
                             "int h(int x) { return x ^ 5; }\n"
                             "int k(int a, int b) { return a * 10 - b; }\n"
                             "double dg(int x) { return x * 0.5; }\n"
                             "double dh(int x) { return x + 0.25; }\n";

struct KeepCase {
    const char* name;
    const char* function; // f(int n), whatever main returns
    int expected;         // f(5)
    int storesAtO0;       // frameStores of f's straightforward code
    int stores;           // and of its optimised code
    int registers;        // callee-saved registers f's optimised code saves: its locals' and
                          // the kept values'
};

// Test names and messages show the case's name, not its bytes.
void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

const KeepCase kKeepCases[] = {
    // inside a loop the left operand waits in a callee-saved register; the locals n, i and s
    // hold three
    {"OperandInALoop",
     "int f(int n) { int s = 0; for (int i = 0; i < n; i++) s += g(i) - h(i); return s; }\n", 12, 1,
     0, 4},
    // once, a new register costs as much as the slot: the slot stays (n holds $16)
    {"OperandOnce", "int f(int n) { return g(n) - h(n); }\n", 16, 1, 1, 1},
    // a constant is materialised after the call
    {"ConstantOperand", "int f(int n) { return 32 - g(n); }\n", 16, 1, 0, 1},
    {"ConstantDoubleOperand", "int f(int n) { return (int)(2.5 - dg(n)); }\n", 0, 1, 0, 1},
    // the last argument that makes a call stays in its register; the earlier one is kept like
    // an operand
    {"ArgumentsOnce", "int f(int n) { return k(g(n), h(n)); }\n", 160, 2, 1, 1},
    {"ArgumentsInALoop",
     "int f(int n) { int s = 0; for (int i = 0; i < n; i++) s += k(g(i), h(i)); return s; }\n", 327,
     2, 0, 4},
    // an address computed before the call whose value is stored through it, and the value
    // it held (the straightforward code parks the address twice)
    {"AddressInALoop",
     "int a[8];\n"
     "int f(int n) { for (int i = 0; i < n; i++) a[g(i) & 7] += h(i); return a[1] + a[7]; }\n",
     12, 3, 0, 4},
    {"DoubleInALoop",
     "int f(int n) { double d = 0; for (int i = 0; i < n; i++) d += dg(i) * dh(i);\n"
     "                return (int)(d * 8); }\n",
     130, 1, 0, 4},
    // every callee-saved register holds a local (s one the first loop's i held); in the second
    // loop those of a to p are dead, and one of their registers keeps the value
    {"RegisterOfLocalsDeadThere",
     "int f(int n) {\n"
     "    int a = n, b = n + 1, c = n + 2, d = n + 3, e = n + 4, p = n + 5;\n"
     "    for (int i = 0; i < n; i++) {\n"
     "        a += b; b ^= c; c += d; d -= e; e += p; p ^= a;\n"
     "    }\n"
     "    int s = a + b + c + d + e + p;\n"
     "    for (int i = 0; i < n; i++) s += g(i) - h(i);\n"
     "    return s;\n"
     "}\n",
     -82, 4, 0, 9},
    // the register paid for in the loop serves the crossing after it too
    {"RegisterPaidForInALoopReused",
     "int f(int n) { int s = 0; for (int i = 0; i < n; i++) s += g(i) - h(i);\n"
     "                return s + g(n) * h(n + 1); }\n",
     60, 2, 0, 4},
};

class KeepAcrossCalls : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepAcrossCalls, KeepsWhatPaysAndComputesTheSame) {
    const KeepCase& c = GetParam();
    const std::string source =
        std::string(kHelpers) + c.function + "int main(void) { return f(5); }\n";
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(plain.exitValue, c.expected);
    EXPECT_EQ(optimised.exitValue, c.expected);
    const std::string plainF = functionBody(plain.assembly, "f");
    const std::string optimisedF = functionBody(optimised.assembly, "f");
    EXPECT_EQ(frameStores(plainF), c.storesAtO0) << plainF;
    EXPECT_EQ(frameStores(optimisedF), c.stores) << optimisedF;
    EXPECT_EQ(calleeSavedRegisters(optimisedF), c.registers) << optimisedF;
}

INSTANTIATE_TEST_SUITE_P(Values, KeepAcrossCalls, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing
