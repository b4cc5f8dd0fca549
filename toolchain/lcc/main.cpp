// lcc -target=mips-ultrix -errout=ERRFILE IN OUT
#include "compiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: lcc -target=mips-ultrix -errout=ERRFILE IN OUT\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string errPath, in, out;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-target=", 0) == 0) {
            if (a != "-target=mips-ultrix") {
                std::cerr << "lcc: unknown target '" << a.substr(8) << "'\n";
                return 1;
            }
        } else if (a.rfind("-errout=", 0) == 0) {
            errPath = a.substr(8);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usage();
    in = files[0];
    out = files[1];
    auto report = [&](const std::string& text) {
        if (!errPath.empty()) {
            std::ofstream err(errPath, std::ios::binary | std::ios::trunc);
            err << text << "\n";
        } else {
            std::cerr << text << "\n";
        }
    };
    std::ifstream src(in, std::ios::binary);
    if (!src) {
        report(in + ":1:1: error: cannot open input file");
        return 1;
    }
    std::stringstream ss;
    ss << src.rdbuf();
    corvida::lcc::CompileResult r = corvida::lcc::compile(ss.str());
    // warnings do not fail the build; they go to the standard error stream
    for (const std::string& w : r.warnings)
        std::cerr << w << "\n";
    if (!r.ok) {
        report(r.diagnostic);
        return 1;
    }
    std::ofstream dst(out, std::ios::binary | std::ios::trunc);
    dst << r.assembly;
    dst.close();
    if (!dst) {
        report(out + ":1:1: error: cannot write output file");
        return 1;
    }
    if (!errPath.empty()) {
        std::ofstream err(errPath, std::ios::binary | std::ios::trunc);
    }
    return 0;
}
