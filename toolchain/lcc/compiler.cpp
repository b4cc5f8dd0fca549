#include "compiler.h"

#include "emit.h"
#include "lexer.h"
#include "parser.h"

#include <new>

namespace corvida::lcc {

CompileResult compile(const std::string& source, const CompileOptions& options) {
    CompileResult r;
    try {
        Program prog;
        Lexer lexer(source, prog.fileNames);
        std::vector<Token> tokens = lexer.tokenize();
        SourcePos end = tokens.back().pos;
        parseProgram(std::move(tokens), prog);
        r.warnings = prog.warnings;
        optimizeProgram(prog, options);
        r.assembly = emitProgram(prog, end, options.optimizationLevel > 0);
        r.ok = true;
    } catch (const CompileError& e) {
        r.diagnostic = e.message;
    } catch (const std::bad_alloc&) {
        r.diagnostic = "<input>:1:1: error: out of memory";
    }
    return r;
}

} // namespace corvida::lcc
