// The link step: programs of several files, the runtime library added on demand, and the
// errors a link can meet.
#include "run_program.h"

#include <gtest/gtest.h>

namespace corvida {
namespace {

using testing::ProgramRun;
using testing::runProgramFiles;
using testing::SourceFile;

// Links small programs of one or more files and runs the result, or checks the error when the link
// must fail. LinkTest compares the output and exit value of the rows in kLinked, and LinkErrorTest
// compares the start of the diagnostic for those in kLinkErrors. Both hand the row's files to
// runProgramFiles in the order listed. The last test looks into the assembly to see which library
// functions were brought in.
struct LinkCase {
    const char* name;
    std::vector<SourceFile> files;
    const char* output;
    int exitValue;
};

// In the first row a.c's count goes 1, 2, 3 while the other files step their own, so 3 is both
// printed and returned; a shared count would give another number. TentativeDefinitionsMeet needs
// one shared object and keeps the 5: 2 + 5 = 7. AddressesWithOffsetsInEveryFile adds a[2] = 3 and
// b[3] = 40. In the start-up row, middle must already point at table[1] when the program's hook
// runs: 40 + 1 makes ready 41, and main returns 42. Otherwise the result would be 41.
const LinkCase kLinked[] = {
    {"SameNamedStaticsStayApart",
     {{"a.c", "#include <stdio.h>\nstatic int count = 1;\nstatic int next(void) { return count "
              "+= 1; }\nint b_next(void);\nint c_next(void);\nconst char* name(void);\n"
              "int main(void) { next(); b_next(); c_next(); c_next();\n"
              "printf(\"%d %s %s\\n\", next(), name(), \"a\"); return count; }\n"},
      {"b.c", "static int count = 10;\nstatic int next(void) { return count += 10; }\n"
              "int b_next(void) { return next(); }\nstatic const char* text = \"b\";\n"
              "const char* name(void) { return text; }\n"},
      {"c.c", "static int count = 100;\nstatic int next(void) { return count += 100; }\n"
              "int c_next(void) { return next(); }\n"}},
     "3 b a\n",
     3},
    {"LibraryDeclaredByTheProgram",
     {{"main.c", "int printf(const char*, ...);\nint puts(const char*);\n"
                 "int main(void) { puts(\"hi\"); printf(\"%d %.2f\\n\", 42, 2.5); return 0; }\n"}},
     "hi\n42 2.50\n",
     0},
    {"LibraryWithoutAnyDeclaration",
     {{"main.c", "int main(void) { puts(\"no header\"); return strlen(\"four\"); }\n"}},
     "no header\n",
     4},
    {"NoHeaderNoLibrary", {{"main.c", "int main(void) { return 7; }\n"}}, "", 7},
    {"HeapSharedAcrossFiles",
     {{"a.c", "#include <stdlib.h>\nchar* make(void) { return malloc(100); }\n"},
      {"b.c", "#include <stdlib.h>\n#include <stdio.h>\nchar* make(void);\n"
              "int main(void) { char* p = make(); free(p); char* q = malloc(100);\n"
              "printf(\"%s\\n\", p == q ? \"reused\" : \"lost\"); return 0; }\n"}},
     "reused\n",
     0},
    {"TentativeDefinitionsMeet",
     {{"a.c",
       "int shared;\nint shared_init = 5;\nint get(void) { return shared + shared_init; }\n"},
      {"b.c", "int shared;\nint shared_init;\nint get(void);\n"
              "int main(void) { shared = 2; return get(); }\n"}},
     "",
     7},
    {"AddressesWithOffsetsInEveryFile",
     {{"a.c", "static int a[4] = {1, 2, 3, 4};\nint* pa = &a[2];\n"},
      {"b.c", "static int b[4] = {10, 20, 30, 40};\nint* pb = &b[3];\nextern int* pa;\n"
              "int main(void) { return *pa + *pb; }\n"}},
     "",
     43},
    {"ProgramStartupHookRunsAfterTheLibrarys",
     {{"a.c", "static int table[3];\nint* middle = &table[1];\nint ready;\n"
              "void __initialize__(void) { ready = 40 + (middle == &table[1]); }\n"},
      {"b.c", "extern int ready;\nint main(void) { return ready + 1; }\n"}},
     "",
     42},
    {"ProgramDefinitionOverridesTheLibrarys",
     {{"a.c", "#include <stdio.h>\nint puts(const char* s) { (void)s; return 0; }\n"
              "int main(void) { puts(\"hidden\"); printf(\"shown\\n\"); return 0; }\n"}},
     "shown\n",
     0},
};

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, RunsAsOneProgram) {
    const LinkCase& c = GetParam();
    ProgramRun run = runProgramFiles(c.files);
    // The output and exit value mean nothing if the program was not built, so a failed link stops
    // here with its diagnostic.
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitValue, c.exitValue);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkTest, ::testing::ValuesIn(kLinked),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkErrorCase {
    const char* name;
    std::vector<SourceFile> files;
    const char* diagnostic; // after the last '/' of the file name
};

// Positions are those of the file as written, with no added first line. A second definition is
// reported in the later file, b.c; the expected text stops after "and at " because a path follows.
// The pointer keep makes main2, used and so missing reachable even though main calls none of them.
// A program without main is reported just past the end of the last file.
const LinkErrorCase kLinkErrors[] = {
    {"FunctionDefinedTwice",
     {{"a.c", "int f(void) { return 1; }\nint main(void) { return f(); }\n"},
      {"b.c", "int f(void) { return 2; }\n"}},
     "b.c:1:5: error: 'f' is defined twice: here and at "},
    {"ObjectInitialisedTwice",
     {{"a.c", "int x = 1;\nint main(void) { return x; }\n"}, {"b.c", "int x = 2;\n"}},
     "b.c:1:5: error: 'x' is defined twice: here and at "},
    {"UndefinedFunctionNamesItsFile",
     {{"a.c", "int main(void) { return 0; }\n"},
      {"b.c", "int missing(int);\nint used(void) { return missing(1); }\n"
              "int main2(void) { return used(); }\nint (*keep)(void) = main2;\n"}},
     "b.c:1:5: error: undefined reference to 'missing'"},
    {"UndefinedObject",
     {{"a.c", "extern int nowhere;\nint main(void) { return nowhere; }\n"}},
     "a.c:1:12: error: undefined reference to 'nowhere'"},
    {"NoMainInAnyFile",
     {{"a.c", "int f(void) { return 1; }\n"}, {"b.c", "int g(void) { return 2; }\n"}},
     "b.c:2:1: error: the program has no 'main' function"},
};

class LinkErrorTest : public ::testing::TestWithParam<LinkErrorCase> {};

TEST_P(LinkErrorTest, IsReportedWithTheFile) {
    const LinkErrorCase& c = GetParam();
    ProgramRun run = runProgramFiles(c.files);
    ASSERT_FALSE(run.compiled);
    std::string diag = run.diagnostic;
    // The search starts at the first colon and goes backwards. The message for a double definition
    // names a second path, and an unbounded search would cut at a slash in that one.
    size_t slash = diag.rfind('/', diag.find(':'));
    if (slash != std::string::npos) diag = diag.substr(slash + 1);
    // rfind with position 0 can match only at the start, so this is a test for a prefix; a
    // mismatch gives npos.
    EXPECT_EQ(diag.rfind(c.diagnostic, 0), 0u) << run.diagnostic;
}

INSTANTIATE_TEST_SUITE_P(Link, LinkErrorTest, ::testing::ValuesIn(kLinkErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Only what the program reaches comes from the library: puts, not printf and its formatting.
TEST(Link, AddsOnlyTheLibraryFunctionsReached) {
    ProgramRun run = runProgramFiles({{"a.c", "#include <stdio.h>\n#include <math.h>\n"
                                              "int main(void) { puts(\"x\"); return 0; }\n"}});
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    // The newlines on both sides make this match a whole label line, so a label such as fputs:
    // does not count as puts.
    EXPECT_NE(run.assembly.find("\nputs:\n"), std::string::npos);
    EXPECT_EQ(run.assembly.find("\nprintf:\n"), std::string::npos);
    // Including math.h declares sqrt but does not call it, and a declaration alone must not bring
    // in the function.
    EXPECT_EQ(run.assembly.find("\nsqrt:\n"), std::string::npos);
    // the start-up hook, main, puts and the character output it calls
    EXPECT_LT(run.codeRecords, 60u);
}

} // namespace
} // namespace corvida
