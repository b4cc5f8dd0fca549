#pragma once
// Assembling a source held in a test, with what the error file received.

#include "mipsasm/mips_assembler.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <string>

namespace corvida::testing {

// The two entry functions every complete program needs, for sources that test something else.
inline const std::string kEntryPoints = ".text\n__initialize__:\nj $31\nmain:\nj $31\n";

// Assembles `source` and keeps what the error file received.
struct Assembly {
    ScratchFolder dir;
    bool ok = false;
    std::string error;

    Assembly(MipsAssembler& assembler, const std::string& source) {
        std::filesystem::path err = dir.path() / "error.txt";
        ok = assembler.assemble(dir.write("lcc.o", source), err);
        error = readFile(err);
    }
};

inline std::string statementError(unsigned line, const std::string& reason,
                                  const std::string& statement) {
    return "\n\nMIPS Assembler error: line " + std::to_string(line) + ": " + reason + " (" +
           statement + ")!!!\n";
}

} // namespace corvida::testing
