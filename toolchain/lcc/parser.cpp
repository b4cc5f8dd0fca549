// The parser's entry: a translation unit is a sequence of external declarations.
#include "parser_internal.h"

namespace corvida::lcc::parsing {

//   translation-unit: external-declaration | translation-unit external-declaration
void Parser::run() {
    while (tok().kind != TokKind::End)
        globalDeclaration();
}

} // namespace corvida::lcc::parsing

namespace corvida::lcc {

SourcePos parseProgram(Lexer& lexer, Program& prog) {
    parsing::Parser p(lexer, prog);
    p.run();
    return p.endPos();
}

} // namespace corvida::lcc
