#include "compiler.h"

#include "early_code.h"
#include "emit.h"
#include "lexer.h"
#include "library_object.h"
#include "link.h"
#include "parser.h"
#include "runtime_library_path.h"

#include <deque>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <sstream>

namespace corvida::lcc {

namespace {

// Runs `work` on `r`; a compile error or exhausted memory becomes `r`'s diagnostic.
template <class Result, class Work> Result diagnosed(Work work) {
    Result r;
    try {
        work(r);
        // Reached only when work did not throw; after an error ok stays false and whatever work
        // had already filled in is kept.
        r.ok = true;
    } catch (const CompileError& e) {
        r.diagnostic = e.message;
    } catch (const std::bad_alloc&) {
        r.diagnostic = "<input>:1:1: error: out of memory";
    }
    return r;
}

// The parser reads tokens as it goes; a lexical error anywhere is still reported before any
// syntax error, as when the whole input was read into tokens first. This pass keeps no token.
// It also names the functions the file seems to define: at file scope, a name, its
// parenthesised parameters and then `{`. Only early code reads that, as a guess that the end of
// the file checks (a definition it misses, such as one in the old style, costs a second compile).
std::set<std::string> lexicalCheck(const std::string& source) {
    std::deque<std::string> names;
    std::set<const std::string*> systemFiles;
    Lexer lexer(source, names, systemFiles);
    std::set<std::string> defined;
    int braces = 0, parens = 0;
    std::string lastName, parametersOf, closedAfter;
    for (Token t = lexer.next(); t.kind != TokKind::End; t = lexer.next()) {
        const bool punct = t.kind == TokKind::Punct;
        if (!closedAfter.empty() && braces == 0 && punct && t.text == "{")
            defined.insert(std::move(closedAfter));
        closedAfter.clear();
        if (punct && t.text == "{") ++braces;
        if (punct && t.text == "}" && braces > 0) --braces;
        if (braces == 0 && punct && t.text == "(") {
            if (parens++ == 0 && !lastName.empty()) parametersOf = lastName;
        } else if (braces == 0 && punct && t.text == ")" && parens > 0) {
            if (--parens == 0 && !parametersOf.empty()) closedAfter = std::move(parametersOf);
            parametersOf.clear();
        }
        lastName = braces == 0 && t.kind == TokKind::Ident ? t.text : std::string();
    }
    return defined;
}

// With `early`, each function's code is made as soon as it is parsed where that gives the same
// text (see early_code.h), so that only one function's syntax tree is held at a time.
ModuleResult compileOnce(const std::string& source, bool libraryMode, const CompileOptions& options,
                         bool early) {
    return diagnosed<ModuleResult>([&](ModuleResult& r) {
        Program prog;
        EarlyCode earlyCode;
        std::set<std::string> defined = lexicalCheck(source);
        if (early) prog.definedFunctions = std::move(defined);
        Lexer lexer(source, prog.fileNames, prog.systemFiles);
        prog.libraryMode = libraryMode;
        prog.inlining.enabled = options.optimizationLevel > 0;
        if (early)
            prog.functionParsed = [&](Obj* fn) {
                makeEarly(prog, earlyCode, fn, options.optimizationLevel);
            };
        const SourcePos end = parseProgram(lexer, prog);
        prog.functionParsed = nullptr;
        r.warnings = prog.warnings;
        optimizeProgram(prog, options);
        Module m = buildModule(prog, prog.systemFiles, libraryMode, end,
                               options.optimizationLevel > 0, early ? &earlyCode : nullptr);
        m.name = end.file ? *end.file : std::string("<input>");
        r.module = std::move(m);
    });
}

} // namespace

ModuleResult compileModule(const std::string& source, bool libraryMode,
                           const CompileOptions& options) {
    if (!options.codeWhileParsing) return compileOnce(source, libraryMode, options, false);
    try {
        return compileOnce(source, libraryMode, options, true);
    } catch (const EarlyCodeMismatch&) {
        return compileOnce(source, libraryMode, options, false);
    }
}

CompileResult linkModules(std::vector<Module>& modules, const Module* library) {
    return diagnosed<CompileResult>([&](CompileResult& r) {
        // the link renames labels: each link works on its own copy of the library
        Module copy;
        if (library) copy = *library;
        r.assembly = linkProgram(modules, library ? &copy : nullptr);
    });
}

namespace {

std::mutex libraryMutex;
std::string libraryFileOverride;
bool libraryLoaded = false;
Module libraryModule;
std::string libraryError;

} // namespace

// Only marks the cache as stale; the next runtimeLibrary call reads the file. That load overwrites
// the same Module, so pointers handed out earlier must no longer be in use.
void setRuntimeLibraryFile(std::string libraryFile) {
    std::lock_guard<std::mutex> lock(libraryMutex);
    libraryFileOverride = std::move(libraryFile);
    libraryLoaded = false;
}

const Module* runtimeLibrary(std::string& error) {
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (!libraryLoaded) {
        // Set before the attempt, so a failure is cached too: later calls repeat the error without
        // touching the file until setRuntimeLibraryFile resets the flag.
        libraryLoaded = true;
        libraryModule = Module();
        libraryError.clear();
        const std::string path =
            libraryFileOverride.empty() ? findRuntimeLibrary() : libraryFileOverride;
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            libraryError = "the runtime library (" +
                           (path.empty() ? std::string(kRuntimeLibraryName) : path) +
                           ") was not found";
        } else {
            std::stringstream text;
            text << in.rdbuf();
            std::string why;
            if (!readLibraryObject(text.str(), libraryModule, why))
                libraryError = "the runtime library " + path + " is damaged: " + why;
        }
    }
    error = libraryError;
    return libraryError.empty() ? &libraryModule : nullptr;
}

CompileResult compile(const std::string& source, const CompileOptions& options) {
    ModuleResult m = compileModule(source, false, options);
    CompileResult r;
    r.warnings = m.warnings;
    if (!m.ok) {
        r.diagnostic = m.diagnostic;
        return r;
    }
    std::string error;
    const Module* library = runtimeLibrary(error);
    if (!library) {
        r.diagnostic = "<input>:1:1: error: " + error;
        return r;
    }
    std::vector<Module> modules;
    modules.push_back(std::move(m.module));
    CompileResult linked = linkModules(modules, library);
    // linkModules fills in no warnings, so the module's are handed on here.
    linked.warnings = std::move(r.warnings);
    return linked;
}

} // namespace corvida::lcc
