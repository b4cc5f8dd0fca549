// Locals whose address only reaches a pointer that is dereferenced, as inlined calls leave them:
// which the optimised code keeps in registers, which must stay in memory, and that f computes
// the same either way. What whole programs print against the host is the differential suite's
// (tests/toolchain/programs/address_forwarding.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

// Lines of f's code that address its stack frame, but for the frame's own set-up: saving and
// restoring the registers it must keep, and moving the stack pointer.
int frameAccesses(const std::string& assembly) {
    std::istringstream lines(assembly);
    std::string line;
    bool inside = false;
    int count = 0;
    while (std::getline(lines, line)) {
        // A label without "L." begins a function, so the flag is on only from f's own label to the
        // next function's. Local labels leave it alone; otherwise the first loop or branch target
        // inside f would end the count early.
        if (!line.empty() && line.back() == ':' && line.find("L.") == std::string::npos) {
            inside = line == "f:";
            continue;
        }
        // A frame access is written as an offset with ($sp). Moving the stack pointer has no such
        // operand, so it drops out here and needs no test of its own.
        if (!inside || line.find("($sp)") == std::string::npos) continue;
        // Registers 16 to 23 are those a MIPS function must preserve for its caller. The two
        // characters are compared as text, and "2," also sorts between "16" and "23" because a
        // comma comes before 3. The comma wanted at index 6 rules that out: in "sw $2,20($sp)"
        // index 6 is the 2 of the offset, so the line counts as an access.
        const bool savedRegister =
            (line.rfind("sw $", 0) == 0 || line.rfind("lw $", 0) == 0) &&
            (line.compare(4, 2, "16") >= 0 && line.compare(4, 2, "23") <= 0 && line[6] == ',');
        // A call overwrites register 31, so a function that still makes one has to save it; that
        // is set-up, not a local in memory.
        const bool returnAddress = line.rfind("sw $31,", 0) == 0 || line.rfind("lw $31,", 0) == 0;
        if (!savedRegister && !returnAddress) ++count;
    }
    return count;
}

struct ForwardingCase {
    const char* name;
    const char* source; // defines int f(int a, int b); main returns f(3, 4)
    int result;
    bool inRegisters; // the optimised f leaves its frame alone
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForwardingCase; without it a failure would print the record's raw bytes.
void PrintTo(const ForwardingCase& c, std::ostream* os) {
    *os << c.name;
}

// Put before each case's source. The static helpers are small enough to be inlined into f, and
// add2 hands its pointer on to a second inlined call. put is marked noinline so that its call
// stays and x needs a real address, and g gives the cases a place outside f to store a pointer.
const char* const kHelpers =
    "static void swap(int* a, int* b) { int t = *a; *a = *b; *b = t; }\n"
    "static void get(int* out) { *out = 5; }\n"
    "static int divmod(int a, int b, int* r) { *r = a % b; return a / b; }\n"
    "static void add(int* p, int v) { *p += v; }\n"
    "static void add2(int* q, int v) { add(q, v); add(q, v); }\n"
    "static int set(int* p, int v) { *p = v; return 0; }\n"
    "__attribute__((noinline)) static void put(int* p) { *p = 8; }\n"
    "int* g;\n";

// Results are worked out for a = 3 and b = 4. In Swap, x and y become 4 and 3, giving 43; in
// RemainderThroughAPointer, 30 divided by 4 is 7 with remainder 2, giving 702. In
// ReadBesideAnInlinedWrite, x is read as 3 before set stores 4 and returns 0, so the sum is 3; a
// register read after the call would give 4.
const ForwardingCase kForwardingCases[] = {
    // forwarded: the locals leave memory
    {"Swap", "int f(int a, int b) { int x = a, y = b; swap(&x, &y); return x * 10 + y; }", 43,
     true},
    {"SwapInALoop",
     "int f(int a, int b) { int x = a, y = b;\n"
     "  for (int i = 0; i < 5; i++) { swap(&x, &y); x += i; } return x * 100 + y; }",
     1007, true},
    {"OutParameterIndexed",
     "static void first(int* out, int v) { out[0] = v; out[0] += 1; }\n"
     "int f(int a, int b) { int v; first(&v, a); return v * b; }",
     16, true},
    {"OutParameter", "int f(int a, int b) { int v; get(&v); return v + a + b; }", 12, true},
    {"RemainderThroughAPointer",
     "int f(int a, int b) { int r; int q = divmod(a * 10, b, &r); return q * 100 + r; }", 702,
     true},
    {"PointerPassedOnToAnInlinedCall", "int f(int a, int b) { int x = a; add2(&x, b); return x; }",
     11, true},
    {"DeclaredWithTheAddress", "int f(int a, int b) { int x = a; int* p = &x; *p += b; return x; }",
     7, true},
    {"Parameter", "int f(int a, int b) { add(&a, b); add(&b, a); return a * 100 + b; }", 711, true},
    {"LongLong",
     "static void twice(long long* v) { *v += *v; }\n"
     "int f(int a, int b) { long long x = a; twice(&x); return (int)x + b; }",
     10, true},
    {"AddressOnlyInSizeof", "int f(int a, int b) { int x = a; return (int)sizeof(&x) + x + b; }",
     11, true},
    // left as they are: the locals stay in memory
    {"PointerAssignedTwice",
     "int f(int a, int b) { int x = a, y = b; int* p = &x; *p += 1; p = &y; *p += 1;\n"
     "  return x * 10 + y; }",
     45, false},
    {"UseBeforeTheAssignmentInALoop",
     "int f(int a, int b) { int x = a, y = b; int* p;\n"
     "  for (int i = 0; i < 2; i++) { if (i) *p += 5; p = &x; } return x + y; }",
     12, false},
    {"AssignedOnOnePathOnly",
     "int f(int a, int b) { int x = a; int* p = &b; if (a < b) p = &x; *p = 9; return x + b; }", 13,
     false},
    {"PointerAddressed",
     "int f(int a, int b) { int x = a; int* p = &x; int** pp = &p; **pp = 7; return x + b; }", 11,
     false},
    {"PointerStored",
     "int f(int a, int b) { int x = a; int* p = &x; g = p; *p = 6; return *g + x + b; }", 16,
     false},
    {"CopyOfThePointerStored",
     "int f(int a, int b) { int x = a; int* p = &x; int* r = p; g = r; *p = 6;\n"
     "  return *g + x + b; }",
     16, false},
    {"PassedToACallThatStays",
     "int f(int a, int b) { int x = a; int* p = &x; put(p); return *p + b; }", 12, false},
    {"PointerCompared",
     "int f(int a, int b) { int x = a; int* p = &x; *p = 2; return (p != 0) * 10 + x + b; }", 16,
     false},
    {"PointerArithmetic",
     "int f(int a, int b) { int x = a; int* p = &x; *(p + a - a) = 3; return x + b; }", 7, false},
    {"ReadAsBytes",
     "int f(int a, int b) { int x = a * 0x01010101; unsigned char* p = (unsigned char*)&x;\n"
     "  return *p + b; }",
     7, false},
    {"ReadAsUnsigned",
     "int f(int a, int b) { int x = -a; unsigned* p = (unsigned*)&x; return (*p > 5u) + b; }", 5,
     false},
    {"VolatileLocal",
     "static void bump(volatile int* p) { *p += 1; }\n"
     "int f(int a, int b) { volatile int x = a; bump(&x); return x + b; }",
     8, false},
    {"PointerToVolatile",
     "int f(int a, int b) { int x = a; volatile int* p = &x; *p = 5; *p = 6; return x + b; }", 10,
     false},
    {"AddressedElsewhereToo",
     "int f(int a, int b) { int x = a; g = &x; add(&x, b); *g += 1; add(&x, 10); return x; }", 18,
     false},
    {"StructMember",
     "struct pair { int a, b; };\n"
     "int f(int a, int b) { struct pair s = {a, b}; get(&s.b); return s.a * 10 + s.b; }",
     35, false},
    {"AddressAsAStatementExpressionsValue",
     "int f(int a, int b) { int x = a; int* q = ({ &x; }); return *q + b; }", 7, false},
    {"ArrayElement",
     "int f(int a, int b) { int v[2] = {a, b}; get(&v[1]); return v[0] * 10 + v[1]; }", 35, false},
    // an inlined call writes the local while another operand reads it: at -O0 the read comes
    // first, and a register would give the value after the call
    {"ReadBesideAnInlinedWrite", "int f(int a, int b) { int x = a; return x + set(&x, b); }", 3,
     false},
    {"CompoundAssignmentOfAnInlinedWrite",
     "int f(int a, int b) { int x = b; x += set(&x, a); return x; }", 4, false},
    {"InlinedWritesInBothOperands",
     "int f(int a, int b) { int x = 0; return (set(&x, a), x) * 10 + (set(&x, b), x); }", 34,
     false},
};

class AddressForwarding : public ::testing::TestWithParam<ForwardingCase> {};

// Builds the same source at level 0 and at level 2 and holds both to the result in the table, so a
// value wrong at both levels is caught too. Only then does it look at where the locals live.
TEST_P(AddressForwarding, KeepsInRegistersOnlyWhatItMayAndComputesTheSame) {
    const ForwardingCase& c = GetParam();
    const std::string source =
        std::string(kHelpers) + c.source + "\nint main(void) { return f(3, 4); }\n";
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(plain.exitValue, c.result);
    EXPECT_EQ(optimised.exitValue, c.result);
    // At level 0 the locals live in the frame. A count of zero here would mean that frameAccesses
    // no longer recognises the listing, and the zero expected below would then prove nothing.
    EXPECT_GT(frameAccesses(plain.assembly), 0);
    // Both directions are checked: a case marked false fails as soon as its frame accesses
    // disappear, even when the result is still right.
    if (c.inRegisters)
        EXPECT_EQ(frameAccesses(optimised.assembly), 0) << optimised.assembly;
    else
        EXPECT_GT(frameAccesses(optimised.assembly), 0) << optimised.assembly;
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Locals, AddressForwarding, ::testing::ValuesIn(kForwardingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing
