// Code made while parsing against code made after the parse: the same assembly text, the same
// warnings and the same first error, whichever of them the file's end undoes or keeps.

#include "compiler.h"
#include "run_program.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace corvida::testing {
namespace {

// Compiles the same preprocessed C text twice, with codeWhileParsing on and off, and requires
// equal results. compileBoth makes one of these compiles, links the module with the runtime
// library and packs the outcome into a Compiled; the tests then compare two of them field by
// field. The compile with the option off serves as the reference, and it alone is checked for
// whether the program should compile at all. One test goes through written cases at levels 0 and
// 2, the other through a folder of programs at level 2. No program is run: only texts and warnings
// are compared.
struct Compiled {
    bool ok = false;
    // One field for both outcomes, so a single comparison covers programs that compile and
    // programs that don't.
    std::string text; // the linked assembly, or the diagnostic
    std::vector<std::string> warnings;
};

// Despite its name, one call makes one compile; whileParsing selects which of the two, and the
// caller pairs the results. A failure at any stage returns with ok still false and the reason in
// text.
Compiled compileBoth(const std::string& preprocessed, int level, bool whileParsing) {
    lcc::CompileOptions options;
    options.optimizationLevel = level;
    options.codeWhileParsing = whileParsing;
    lcc::ModuleResult m = lcc::compileModule(preprocessed, false, options);
    Compiled c;
    // Taken before the first return, so that a program that fails to compile has its warnings
    // compared too.
    c.warnings = m.warnings;
    if (!m.ok) {
        c.text = m.diagnostic;
        return c;
    }
    std::string error;
    const lcc::Module* library = lcc::runtimeLibrary(error);
    // A null library means it could not be provided, and the error string it filled in becomes the
    // result's text, which the tests print when ok is not as expected.
    if (!library) {
        c.text = error;
        return c;
    }
    // Linking takes a list of modules, here just this one. m.module is moved from and must not be
    // used after this.
    std::vector<lcc::Module> modules{std::move(m.module)};
    lcc::CompileResult r = lcc::linkModules(modules, library);
    c.ok = r.ok;
    c.text = r.ok ? r.assembly : r.diagnostic;
    return c;
}

// Builds count functions that differ only in name and multiplier. The multiplier repeats after 97,
// so f0 and f97 have the same body, and all of them use the constant 0.5.
std::string manyFunctions(int count) {
    std::string s = "#include <stdio.h>\n";
    for (int i = 0; i < count; ++i)
        s += "int f" + std::to_string(i) + "(int a, int b) { int c = a * " +
             std::to_string(i % 97) + " + b; if (c > 7) c -= b; return c + (int)(a * 0.5); }\n";
    // main calls f1, so count must be at least 2 for the program to be complete.
    return s + "int main(void) { printf(\"%d\", f1(2, 3)); return 0; }\n";
}

// Five arrays of 4,000,000 bytes put 20,000,000 bytes of locals in one function, the size the
// failing cases rely on. This is only a body; each case wraps its own function around it.
const std::string kBigFrame = "char b1[4000000], b2[4000000], b3[4000000], b4[4000000], "
                              "b5[4000000]; b1[3] = 1; b5[1] = 2; return b1[3] + b5[1];";
// A name of 130 characters. Its case also declares a variable with this name plus a "2", so the
// two differ only in the last character and must still get separate labels.
const std::string kLongName(130, 'x');

// The cases aim at what is not yet known when a function's code is made early. In one, f is
// defined and only later declared static, with no caller, so its finished code has to go. In
// another, a function with too large a frame comes before a syntax error: the late compile meets
// the syntax error first, and the early one must report the same.
TEST(EarlyCode, GivesTheTextOfCodeMadeAfterTheParse) {
    struct Case {
        const char* name;
        std::string source;
        // Whether the program should compile and link; it is false for the three cases with the
        // oversized frame.
        bool compiles;
    } const cases[] = {
        {"constants and jump tables shared with functions made after the parse",
         "#include <stdio.h>\n"
         "double k(double x) { return x * 1.5 + 2.25; }\nfloat kf(float x) { return x * .75f; }\n"
         "int sw(int v) { switch (v) { case 0: return 3; case 1: return 9; case 2: return 4; "
         "case 3: return 7; case 4: return 1; case 5: return 8; default: return 0; } }\n"
         "int proto(int);\ndouble later(double x) { return x * 1.5 + 3.5; }\n"
         "int proto(int v) { switch (v) { case 0: return 1; case 1: return 5; case 2: return 2; "
         "case 3: return 6; default: return 0; } }\n"
         "int main(void) { printf(\"%d\", (int)k(1) + (int)kf(2) + sw(3) + (int)later(1) + "
         "proto(2)); return 0; }\n",
         true},
        {"a static function the file leaves unreached",
         "int f(int x) { return x + 1; }\ndouble g(double x) { return x * 1.5; }\n"
         "static int f(int);\nint main(void) { return (int)g(2.0); }\n",
         true},
        {"a static function reached",
         "static int f(int x) { return x + 1; }\n"
         "int main(void) { return f(2); }\n",
         true},
        {"a library function the program defines again",
         "#include <stdio.h>\nint f(int x) { return x + 2; }\n"
         "int puts(const char* s) { (void)s; return f(1); }\n"
         "int main(void) { puts(\"a\"); return f(3); }\n",
         true},
        {"names that get generated labels, declared before and after the code",
         "int " + kLongName +
             "(int x) { return x + 1; }\nint ax(int x) { return x * 2; }\n"
             "int main(void) { return " +
             kLongName + "(2) + ax(1); }\nint " + kLongName + "2;\n",
         true},
        {"an implicit declaration defined later",
         "int f(int x) { return later(x) + 1; }\nint later(int x) { return x * 2; }\n"
         "int main(void) { return f(2); }\n",
         true},
        {"labels of the parse and of the code generator",
         "int f(int x) { again: if (x > 10) goto out; x += 3; goto again; out: return x; }\n"
         "int g(int x) { int s = 0; while (x--) { if (x == 3) continue; if (x == 7) break; "
         "s += x; } do { s++; } while (s < 100); return s; }\n"
         "const char* n(void) { return __func__; }\n"
         "long long m(long long a, long long b) { return a * b + a / (b | 1); }\n"
         "int main(void) { return f(1) + g(20) + n()[0] + (int)m(3, 4) + \"abc\"[1]; }\n",
         true},
        {"many small functions", manyFunctions(300), true},
        {"functions after one declared here and defined in another file",
         "#include <stdio.h>\nint elsewhere(int);\nextern double other(double);\n"
         "double k(double x) { return x * 1.5 + 2.25; }\n"
         "int sw(int v) { switch (v) { case 0: return 3; case 1: return 9; case 2: return 4; "
         "case 3: return 7; default: return 0; } }\n"
         "int main(void) { printf(\"%d\", (int)k(1) + sw(2)); return 0; }\n",
         true},
        {"prototypes of functions defined later in another order",
         "int b(int);\nint a(int);\ndouble c(double x) { return x * 0.5 + 1.25; }\n"
         "int a(int x) { return b(x) + 1; }\nint b(int x) { return x * 3; }\n"
         "int main(void) { return a(2) + (int)c(4.0); }\n",
         true},
        {"a prototype of a function defined later in the old style",
         "int kr();\ndouble c(double x) { return x * 0.25 + 1.5; }\n"
         "int kr(a, b) int a; int b; { return a + b; }\n"
         "int main(void) { return kr(2, 3) + (int)c(8.0); }\n",
         true},
        {"small static functions copied into their callers, defined before and after them",
         "#include <ctype.h>\n#include <stdio.h>\n"
         "static int sq(int x) { return x * x; }\nstatic int later(int);\n"
         "static int both(int a, int b) { return sq(a) + later(b); }\n"
         "int main(void) { printf(\"%d %d\", both(2, 3), isdigit('4') + sq(later(1))); "
         "return 0; }\n"
         "static int later(int x) { return x * 7 + sq(x); }\n",
         true},
        {"a function of the runtime's headers the program defines again after calls to it",
         "#include <ctype.h>\nint f(int c) { return isdigit(c) + 1; }\n"
         "int isdigit(int c) { return c == 'x'; }\n"
         "int main(void) { return f('x') * 10 + isdigit('1'); }\n",
         true},
        {"a function too large for the code generator, then a syntax error",
         "int f(void) { " + kBigFrame + " }\nint g(void) { return 1 +; }\n", false},
        {"a function too large for the code generator, then an undefined function",
         "int f(void) { " + kBigFrame +
             " }\nstatic int u(void);\n"
             "int main(void) { return u(); }\n",
         false},
        {"a function too large for the code generator after one that is not",
         "int a(void) { return 2; }\nint f(void) { " + kBigFrame +
             " }\nint main(void) { return f() + a(); }\n",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Done once per case, so every compile below starts from the identical text.
        const std::string preprocessed = preprocess(k.source);
        for (int level : {0, 2}) {
            SCOPED_TRACE(level);
            const Compiled early = compileBoth(preprocessed, level, true);
            const Compiled after = compileBoth(preprocessed, level, false);
            // Without this check, two compiles that failed for the same unintended reason would
            // agree and pass.
            EXPECT_EQ(after.ok, k.compiles) << after.text;
            EXPECT_EQ(early.ok, after.ok);
            // An exact comparison: the order of functions, the labels and the constants all count,
            // not just equal behaviour.
            EXPECT_EQ(early.text, after.text);
            EXPECT_EQ(early.warnings, after.warnings);
        }
    }
}

// The differential suite's programs, whose small static functions the optimiser copies into
// their callers: the same text either way.
TEST(EarlyCode, GivesTheTextOfCodeMadeAfterTheParseForEveryTestProgram) {
    std::vector<std::filesystem::path> programs;
    for (const auto& e : std::filesystem::directory_iterator(CORVIDA_TEST_PROGRAMS))
        if (e.path().extension() == ".c") programs.push_back(e.path());
    // A directory iterator gives files in no specified order; sorting makes each run report them
    // in the same one.
    std::sort(programs.begin(), programs.end());
    // Guards against a folder with few or no programs, where the loop below would pass having
    // checked almost nothing; at least 11 are required.
    ASSERT_GT(programs.size(), 10u);
    for (const auto& program : programs) {
        SCOPED_TRACE(program.filename().string());
        const std::string preprocessed = preprocess(readFile(program), program.filename().string());
        const Compiled early = compileBoth(preprocessed, 2, true);
        const Compiled after = compileBoth(preprocessed, 2, false);
        // Every program in the folder is expected to compile. As an EXPECT, a failure is noted and
        // the remaining programs are still compared.
        EXPECT_TRUE(after.ok) << after.text;
        EXPECT_EQ(early.ok, after.ok);
        EXPECT_EQ(early.text, after.text);
        EXPECT_EQ(early.warnings, after.warnings);
    }
}

} // namespace
} // namespace corvida::testing
