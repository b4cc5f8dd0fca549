// Lexer: turns preprocessed C (with GNU line markers) into tokens carrying the user's positions.
#pragma once

#include "diag.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace corvida::lcc {

enum class TokKind { Ident, Keyword, Punct, Num, Char, Str, End };

struct Token {
    TokKind kind = TokKind::End;
    std::string text;   // spelling (identifier, keyword, punctuator) or decoded string bytes
    uint64_t value = 0; // value of a number or character constant
    bool isUnsigned = false;
    bool isLong = false;
    bool isLongLong = false;
    bool isFloating = false; // a floating constant: fvalue, float when isSingle
    bool isSingle = false;
    bool isWide = false; // L'x' (value is the code point) or L"..." (text holds UTF-8)
    char wideKind = 0;   // with isWide: 'L' (wchar_t, int), 'u' (char16_t) or 'U' (char32_t)
    double fvalue = 0;
    SourcePos pos;
};

class Lexer {
  public:
    // File names are interned in `names` so that positions stay valid after lexing; those the
    // line markers flag as system headers (the runtime library's headers) go to `systemFiles`
    // as they are met.
    Lexer(const std::string& src, std::deque<std::string>& names,
          std::set<const std::string*>& systemFiles);
    // The next token; at the end of the input an End token, again on every later call.
    Token next();

  private:
    const std::string& src_;
    std::deque<std::string>& names_;
    size_t i_ = 0;
    const std::string* file_;
    std::set<const std::string*>& systemFiles_;
    bool system_ = false;
    int line_ = 1;
    size_t lineStart_ = 0;
    bool atLineStart_ = true;

    SourcePos here() const;
    void lineMarker();
    Token number();
    Token floatingNumber(const std::string& spelling, const SourcePos& pos);
    uint32_t escape(const SourcePos& pos);
    Token charConst(const SourcePos& pos, bool wide);
    Token stringLit(const SourcePos& pos, bool wide = false);
};

bool isKeyword(const std::string& s);
// The code point of the UTF-8 sequence at `at`, which moves past it.
uint32_t decodeUtf8(const std::string& s, size_t& at);
void appendUtf8(std::string& out, uint32_t codePoint);

} // namespace corvida::lcc
