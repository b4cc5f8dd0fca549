// Developer tool: runs a C file on the simulated platform and prints its output, the value main
// returned and the number of executed records. With -S prints the assembly instead.
#include "run_program.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    bool asmOnly = argc > 2 && std::string(argv[1]) == "-S";
    if (argc < 2) {
        std::cerr << "usage: lcc_run_c [-S] FILE.c\n";
        return 2;
    }
    std::ifstream in(argv[argc - 1]);
    std::stringstream s;
    s << in.rdbuf();
    corvida::testing::ProgramRun r = corvida::testing::runProgram(s.str(), false);
    if (asmOnly) {
        std::cout << r.assembly;
        if (!r.compiled) std::cerr << r.diagnostic << "\n";
        return r.compiled ? 0 : 1;
    }
    if (!r.assembled) {
        std::cerr << r.diagnostic << "\n";
        return 1;
    }
    std::cout << r.output;
    std::cerr << "exit value: " << r.exitValue << "\nexecuted records: " << r.executed
              << "\ncode records: " << r.codeRecords << (r.finished ? "" : "\n(did not finish)")
              << "\n";
    return 0;
}
