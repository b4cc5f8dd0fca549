/*
 * Turns preprocessed C text into tokens on demand. next() skips blanks, comments and directive
 * lines, looks at the first character left, then hands over to number(), charConst() or
 * stringLit(), or cuts out a word or punctuator itself. They share one cursor, i_, which stands
 * just past the token when they return; line_ and lineStart_ have to follow it across newlines,
 * because here() derives positions from them. Line markers in the text change the file name and
 * line that later positions report. Errors go to errorAt(), and the code after such a call relies
 * on it not coming back.
 */
#include "lexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace corvida::lcc {

namespace {

// A word missing from this table lexes as an identifier. Alternative spellings such as __inline
// and inline need an entry each, and the token keeps the spelling found in the source, so nothing
// here folds them together. The order does not affect the result.
constexpr std::array kKeywords = {"auto",
                                  "break",
                                  "case",
                                  "char",
                                  "const",
                                  "continue",
                                  "default",
                                  "do",
                                  "double",
                                  "else",
                                  "enum",
                                  "extern",
                                  "float",
                                  "for",
                                  "goto",
                                  "if",
                                  "inline",
                                  "int",
                                  "long",
                                  "register",
                                  "restrict",
                                  "return",
                                  "short",
                                  "signed",
                                  "sizeof",
                                  "static",
                                  "struct",
                                  "switch",
                                  "typedef",
                                  "union",
                                  "unsigned",
                                  "void",
                                  "volatile",
                                  "while",
                                  "_Bool",
                                  "_Noreturn",
                                  "_Alignof",
                                  "__attribute__",
                                  "__attribute",
                                  "__extension__",
                                  "__inline",
                                  "__inline__",
                                  "__restrict",
                                  "__restrict__",
                                  "__const",
                                  "__const__",
                                  "__volatile",
                                  "__volatile__",
                                  "__signed",
                                  "__signed__",
                                  "__asm__",
                                  "__asm",
                                  "asm",
                                  "_Static_assert",
                                  "__alignof__",
                                  "__typeof__",
                                  "typeof",
                                  "__builtin_va_list",
                                  "__builtin_va_start",
                                  "__builtin_va_arg",
                                  "__builtin_va_end",
                                  "__builtin_va_copy",
                                  "__builtin_offsetof",
                                  "_Alignas",
                                  "__label__",
                                  "_Complex",
                                  "_Thread_local",
                                  "__thread"};

// next() takes the first entry that matches, so a longer punctuator has to stand before its own
// prefixes: with "<<" ahead of "<<=", the text "a <<= 2" would split into "<<" and "=". Single
// characters are handled apart, after this table fails.
constexpr std::array kPuncts = {"<<=", ">>=", "...", "->", "++", "--", "<<", ">>",
                                "<=",  ">=",  "==",  "!=", "&&", "||", "+=", "-=",
                                "*=",  "/=",  "%=",  "&=", "|=", "^=", "##"};

} // namespace

// An empty string is harmless: its s[0] is the null character, which no keyword starts with.
bool isKeyword(const std::string& s) {
    // the first letter settles most comparisons without measuring the keyword
    return std::find_if(kKeywords.begin(), kKeywords.end(),
                        [&](const char* k) { return s[0] == k[0] && s == k; }) != kKeywords.end();
}

Lexer::Lexer(const std::string& src, std::deque<std::string>& names,
             std::set<const std::string*>& systemFiles)
    : src_(src), names_(names), systemFiles_(systemFiles) {
    // Positions point at the interned name instead of holding a copy, so the names must outlive
    // the tokens. A deque suits this because appending leaves the addresses of earlier elements
    // unchanged. "<input>" serves until a marker gives a file name.
    names_.emplace_back("<input>");
    file_ = &names_.back();
}

SourcePos Lexer::here() const {
    // Columns count bytes from 1: a tab is one column, and a two-byte UTF-8 character is two.
    return SourcePos{file_, line_, static_cast<int>(i_ - lineStart_) + 1};
}

// "# 12 "file.c" 1 3 4", "#line 12 "file.c"" and any other directive line (pragmas) are consumed.
void Lexer::lineMarker() {
    // i_ is at the '#'. The last line of the text may lack a newline, in which case the directive
    // runs to the end.
    size_t end = src_.find('\n', i_);
    if (end == std::string::npos) end = src_.size();
    std::string text = src_.substr(i_ + 1, end - i_ - 1);
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    if (text.compare(p, 4, "line") == 0) p += 4;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    bool marker = p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));
    long newLine = 0;
    if (marker) {
        // The bound stops the loop once nine digits are in, so newLine is at most 999999999 and
        // still fits the int it is cast to below.
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) &&
               newLine < 100000000)
            newLine = newLine * 10 + (text[p++] - '0');
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        // A marker without a quoted name changes the line number only; the file and its system
        // flag stay as they were.
        if (p < text.size() && text[p] == '"') {
            std::string name;
            ++p;
            while (p < text.size() && text[p] != '"') {
                // The backslash is dropped and the character after it taken literally, so an
                // escaped quote becomes part of the name instead of ending it.
                if (text[p] == '\\' && p + 1 < text.size()) ++p;
                // control characters would break the one-line diagnostic
                unsigned char ch = static_cast<unsigned char>(text[p++]);
                name += ch < 0x20 || ch == 0x7f ? '?' : static_cast<char>(ch);
            }
            // Flag 3 marks text from a system header, also a system macro's expansion in the
            // user's file: each run of such text gets its own interned name.
            bool system = false;
            // p is at the closing quote, so the scan sees only the flags. The 3 must stand alone
            // between blanks or at the end: "1 3 4" matches, "13" does not.
            for (size_t f = p + 1; f < text.size(); ++f)
                if (text[f] == '3' && text[f - 1] == ' ' &&
                    (f + 1 == text.size() || text[f + 1] == ' '))
                    system = true;
            // The flag is compared as well as the name, because systemFiles_ holds addresses, not
            // text: one file name can be interned once as system text and once as user text.
            // inlining.cpp looks up a definition's pos.file there to tell the runtime's headers
            // from the program.
            if (name != *file_ || system != system_) {
                names_.push_back(name);
                file_ = &names_.back();
                system_ = system;
                if (system) systemFiles_.insert(file_);
            }
        }
    }
    // The newline is consumed here and never reaches next(), so the line bookkeeping is done here
    // too. A marker's number belongs to the line after it: following "# 12", the next line is 12,
    // with no increment.
    i_ = end < src_.size() ? end + 1 : end;
    lineStart_ = i_;
    line_ = marker ? static_cast<int>(newLine) : line_ + 1;
    atLineStart_ = true;
}

uint32_t Lexer::escape(const SourcePos& pos) {
    // i_ points after the backslash
    if (i_ >= src_.size()) errorAt(pos, "unterminated escape sequence");
    char c = src_[i_++];
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'v': return 11;
    case 'e': return 27;
    case 'u':
    case 'U': {
        // a universal character name: the code point
        uint32_t v = 0;
        // At most eight hex digits are read, so v cannot overflow 32 bits before the range check.
        const int digits = c == 'u' ? 4 : 8;
        for (int k = 0; k < digits; ++k) {
            if (i_ >= src_.size() || !std::isxdigit(static_cast<unsigned char>(src_[i_])))
                errorAt(pos, "incomplete universal character name");
            char h = src_[i_++];
            v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                   ? h - '0'
                                                   : (std::tolower(h) - 'a' + 10));
        }
        if (v > 0x10FFFF) errorAt(pos, "universal character name is not a valid code point");
        return v;
    }
    case 'x': {
        uint32_t v = 0;
        int digits = 0;
        // Takes as many hex digits as follow, unlike the octal form, which stops at three.
        while (i_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[i_]))) {
            char h = src_[i_++];
            int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                : (std::tolower(h) - 'a' + 10);
            v = v * 16 + static_cast<uint32_t>(d);
            ++digits;
        }
        if (digits == 0) errorAt(pos, "\\x used with no following hex digits");
        return v;
    }
    default:
        if (c >= '0' && c <= '7') {
            uint32_t v = static_cast<uint32_t>(c - '0');
            // Two more octal digits at most: "\1234" gives 1*64 + 2*8 + 3 = 83, and the '4' is
            // left as the next character.
            for (int k = 0; k < 2 && i_ < src_.size() && src_[i_] >= '0' && src_[i_] <= '7'; ++k)
                v = v * 8 + static_cast<uint32_t>(src_[i_++] - '0');
            return v;
        }
        // Covers the escaped quotes and the backslash, which stand for themselves, as does a
        // letter with no meaning above.
        return static_cast<unsigned char>(c);
    }
}

void appendUtf8(std::string& out, uint32_t v) {
    if (v < 0x80) {
        out += static_cast<char>(v);
        return;
    }
    // Number of continuation bytes, each carrying six bits of the value.
    const int extra = v < 0x800 ? 1 : v < 0x10000 ? 2 : 3;
    // The shift builds the length marker of the first byte: 0xC0, 0xE0 or 0xF0 for one, two or
    // three continuation bytes. U+20AC has two, so the first byte is 0xE0 | 2 = 0xE2, and the loop
    // adds 0x82 and 0xAC.
    out += static_cast<char>(((0xFF00u >> (extra + 1)) & 0xFFu) | (v >> (6 * extra)));
    for (int k = extra - 1; k >= 0; --k)
        out += static_cast<char>(0x80u | ((v >> (6 * k)) & 0x3Fu));
}

// The code point of a UTF-8 sequence starting at `at` (bytes that are not valid UTF-8 stand
// for themselves); `at` moves past it.
uint32_t decodeUtf8(const std::string& s, size_t& at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const uint32_t b0 = byte(at);
    int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (b0 >= 0xF8) extra = 0;
    // A sequence cut off by the end of the string is treated as a single byte, so the reads below
    // stay in range. `at` itself must be a valid index.
    if (at + static_cast<size_t>(extra) >= s.size()) extra = 0;
    // Clearing extra on a bad continuation byte also ends the loop.
    for (int k = 1; k <= extra; ++k)
        if ((byte(at + static_cast<size_t>(k)) & 0xC0) != 0x80) extra = 0;
    if (extra == 0) {
        ++at;
        return b0;
    }
    // The mask removes the length marker from the first byte. For E2 82 AC, extra is 2 and the
    // mask 0x0F, leaving 2; the loop then makes 0x82 and finally 0x20AC, and `at` moves on by
    // three.
    uint32_t v = b0 & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k)
        v = (v << 6) | (byte(at + static_cast<size_t>(k)) & 0x3Fu);
    at += static_cast<size_t>(extra) + 1;
    return v;
}

// A wide constant's character is a whole UTF-8 sequence and keeps its code point; a narrow
// one is a byte, sign-extended as a char.
Token Lexer::charConst(const SourcePos& pos, bool wide) {
    ++i_; // opening quote
    // An escaped quote gets past this test because its first character is the backslash.
    if (i_ >= src_.size() || src_[i_] == '\n' || src_[i_] == '\'')
        errorAt(pos, "empty or unterminated character constant");
    uint32_t v;
    if (src_[i_] == '\\') {
        ++i_;
        v = escape(pos);
    } else {
        v = wide ? decodeUtf8(src_, i_) : static_cast<unsigned char>(src_[i_++]);
    }
    // A narrow constant has taken exactly one byte or one escape by now, so 'ab' ends here, and so
    // does a character that takes several bytes in UTF-8.
    if (i_ >= src_.size() || src_[i_] != '\'')
        errorAt(pos, "unterminated or multi-character character constant");
    ++i_;
    Token t;
    t.kind = TokKind::Char;
    // For example, '\xff' is narrowed to -1 and stored as 0xffffffff, while L'\xff' stays 255.
    t.value = wide ? v : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v & 0xff)));
    t.pos = pos;
    return t;
}

Token Lexer::stringLit(const SourcePos& pos, bool wide) {
    ++i_;
    Token t;
    t.kind = TokKind::Str;
    t.pos = pos;
    while (true) {
        if (i_ >= src_.size() || src_[i_] == '\n') errorAt(pos, "unterminated string literal");
        char c = src_[i_];
        if (c == '"') {
            ++i_;
            break;
        }
        if (c == '\\') {
            ++i_;
            // Has to be read before escape() moves i_ past the letter.
            const bool universal = i_ < src_.size() && (src_[i_] == 'u' || src_[i_] == 'U');
            const uint32_t v = escape(pos);
            // a wide string keeps code points (decoded again later); a narrow one stores a
            // universal character name in UTF-8, as gcc does
            if (universal || wide)
                appendUtf8(t.text, v);
            else
                t.text += static_cast<char>(v & 0xff);
        } else {
            // Source bytes are copied unchanged, so UTF-8 text in a wide string has the same form
            // as what appendUtf8() adds for its escapes.
            t.text += c;
            ++i_;
        }
    }
    return t;
}

Token Lexer::number() {
    SourcePos pos = here();
    size_t start = i_;
    // Takes the longest run that could belong to a number and judges it afterwards. A sign
    // continues the run only after an exponent letter, so "1e+5" is one token and "1+5" is three.
    // Looking back at i_ - 1 is in range because the first character is a digit or a dot.
    while (i_ < src_.size() &&
           (std::isalnum(static_cast<unsigned char>(src_[i_])) || src_[i_] == '.' ||
            src_[i_] == '_' ||
            ((src_[i_] == '+' || src_[i_] == '-') && (src_[i_ - 1] == 'e' || src_[i_ - 1] == 'E' ||
                                                      src_[i_ - 1] == 'p' || src_[i_ - 1] == 'P'))))
        ++i_;
    std::string s = src_.substr(start, i_ - start);
    bool hexSpelling = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // In a hexadecimal constant 'e' is a digit, so only a dot or 'p' marks it as floating. This
    // test precedes the choice of base because "09.5" is a valid floating constant, although 09 is
    // an invalid octal one.
    if (s.find_first_of(hexSpelling ? ".pP" : ".eE") != std::string::npos)
        return floatingNumber(s, pos);
    size_t p = 0;
    int base = 10;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        p = 2;
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
        base = 2;
        p = 2;
    } else if (s[0] == '0') {
        // p stays at 0, so the leading zero is read as a digit and a plain "0" comes out as value
        // 0.
        base = 8;
    }
    uint64_t v = 0;
    bool overflow = false;
    size_t digitsStart = p;
    for (; p < s.size(); ++p) {
        int c = std::tolower(static_cast<unsigned char>(s[p]));
        int d;
        if (std::isdigit(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        if (d >= base) {
            if (base == 8 && d < 10) errorAt(pos, "invalid digit in octal constant");
            break;
        }
        // Tests v * base + d before it can wrap. In decimal, 1844674407370955161 followed by 5 is
        // exactly UINT64_MAX and passes; followed by 6 it overflows. The loop carries on so that
        // the whole constant is consumed and its suffix checked first.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            overflow = true;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    std::string suffix = s.substr(p);
    // Catches a prefix with no usable digit after it, such as "0x" or "0b2".
    if (p == digitsStart && base != 8) errorAt(pos, "invalid number '" + s + "'");
    Token t;
    t.kind = TokKind::Num;
    t.pos = pos;
    int longs = 0;
    char lastL = 0;
    for (char c : suffix) {
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'u' && !t.isUnsigned)
            t.isUnsigned = true;
        else if (l == 'l' && longs < 2 && (longs == 0 || c == lastL))
            ++longs, lastL = c;
        else
            errorAt(pos, "invalid suffix '" + suffix + "' on integer constant");
    }
    if (overflow) errorAt(pos, "integer constant is too large for its type");
    // The first of the C types that holds the value: int and long are both 32 bits, so a
    // decimal constant goes on to long long, an octal or hexadecimal one tries the unsigned
    // type of each size first.
    bool decimal = base == 10;
    // 2147483648 becomes long long, but 0x80000000 stays 32 bits wide and turns unsigned below,
    // and 2147483648u fits unsigned int directly.
    t.isLongLong =
        longs == 2 || v > 0xffffffffull || (decimal && !t.isUnsigned && v > 0x7fffffffull);
    // A single l gives way when the value needs 64 bits: 5000000000L is marked long long only.
    t.isLong = longs == 1 && !t.isLongLong;
    if (!t.isUnsigned) {
        uint64_t signedMax = t.isLongLong ? 0x7fffffffffffffffull : 0x7fffffffull;
        if (v > signedMax) {
            // Reached from 9223372036854775808 upward without a u suffix. The same value in
            // hexadecimal becomes unsigned instead.
            if (decimal && t.isLongLong) errorAt(pos, "integer constant is too large for its type");
            t.isUnsigned = true;
        }
    }
    t.value = v;
    t.text = s;
    return t;
}

// A decimal or hexadecimal floating constant with an optional f/F (float) or l/L (long double,
// which is double here) suffix; the host's strtod gives the correctly rounded value.
Token Lexer::floatingNumber(const std::string& s, const SourcePos& pos) {
    std::string body = s;
    Token t;
    t.kind = TokKind::Num;
    t.pos = pos;
    t.text = s;
    t.isFloating = true;
    bool hex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    char last = body.empty() ? 0 : body.back();
    if (last == 'f' || last == 'F') {
        t.isSingle = true;
        body.pop_back();
    } else if (last == 'l' || last == 'L') {
        body.pop_back();
    }
    // strtod accepts a hexadecimal number without an exponent, so the rule has to be enforced
    // here.
    if (hex && body.find_first_of("pP") == std::string::npos)
        errorAt(pos, "hexadecimal floating constant requires an exponent");
    char* end = nullptr;
    double v = std::strtod(body.c_str(), &end);
    // strtod stops at the first character it cannot use; anything left over, as in "1.5x", makes
    // the constant invalid.
    if (body.empty() || end != body.c_str() + body.size())
        errorAt(pos, "invalid floating constant '" + s + "'");
    // The constant takes the precision of a float: 0.1f is kept as about 0.10000000149, not as the
    // double nearest 0.1.
    if (t.isSingle) v = static_cast<double>(static_cast<float>(v));
    t.fvalue = v;
    return t;
}

Token Lexer::next() {
    while (i_ < src_.size()) {
        char c = src_[i_];
        if (c == '\n') {
            ++i_;
            ++line_;
            lineStart_ = i_;
            atLineStart_ = true;
            continue;
        }
        // Blanks leave atLineStart_ set, so an indented '#' still starts a directive.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i_;
            continue;
        }
        if (c == '#' && atLineStart_) {
            lineMarker();
            continue;
        }
        atLineStart_ = false;
        if (c == '/' && i_ + 1 < src_.size() && src_[i_ + 1] == '/') {
            // Stops at the newline without consuming it, leaving the branch above to count the
            // line.
            while (i_ < src_.size() && src_[i_] != '\n')
                ++i_;
            continue;
        }
        if (c == '/' && i_ + 1 < src_.size() && src_[i_ + 1] == '*') {
            SourcePos pos = here();
            size_t end = src_.find("*/", i_ + 2);
            if (end == std::string::npos) errorAt(pos, "unterminated comment");
            // Newlines inside the comment are counted here, since i_ jumps over them; otherwise
            // every later position would be too low.
            for (size_t k = i_; k < end; ++k)
                if (src_[k] == '\n') {
                    ++line_;
                    lineStart_ = k + 1;
                }
            i_ = end + 2;
            continue;
        }
        SourcePos pos = here();
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i_ + 1 < src_.size() &&
             std::isdigit(static_cast<unsigned char>(src_[i_ + 1])))) {
            return number();
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i_;
            while (i_ < src_.size() &&
                   (std::isalnum(static_cast<unsigned char>(src_[i_])) || src_[i_] == '_'))
                ++i_;
            Token t;
            t.text = src_.substr(start, i_ - start);
            t.pos = pos;
            // The prefix counts only when the quote follows directly; "L" before anything else is
            // an ordinary identifier. The token's position is that of the prefix.
            if ((t.text == "L" || t.text == "u" || t.text == "U") && i_ < src_.size() &&
                (src_[i_] == '\'' || src_[i_] == '"')) {
                // a wide character constant or string: wchar_t is int, char16_t unsigned
                // short, char32_t unsigned int
                Token w = src_[i_] == '"' ? stringLit(pos, true) : charConst(pos, true);
                w.isWide = true;
                w.wideKind = t.text[0];
                return w;
            }
            if (t.text == "u8" && i_ < src_.size() && src_[i_] == '"') {
                // UTF-8: the bytes of a plain string
                return stringLit(pos);
            }
            t.kind = isKeyword(t.text) ? TokKind::Keyword : TokKind::Ident;
            return t;
        }
        if (c == '\'') {
            return charConst(pos, false);
        }
        if (c == '"') {
            return stringLit(pos);
        }
        Token t;
        t.kind = TokKind::Punct;
        t.pos = pos;
        for (const char* p : kPuncts) {
            // compare() clips at the end of the text, so a punctuator longer than what remains
            // simply fails to match.
            if (p[0] == c && src_.compare(i_, std::char_traits<char>::length(p), p) == 0) {
                t.text = p;
                break;
            }
        }
        if (t.text.empty()) {
            // A '#' that does not start a line and is not part of "##" ends here as well. The
            // message gives the byte's number, which stays readable for unprintable characters.
            if (std::string("+-*/%&|^~!<>=?:;,.()[]{}").find(c) == std::string::npos)
                errorAt(pos, std::string("stray character in program (code ") +
                                 std::to_string(static_cast<unsigned char>(c)) + ")");
            t.text = std::string(1, c);
        }
        i_ += t.text.size();
        return t;
    }
    // i_ stays at the end of the text, so further calls keep returning an End token.
    Token end;
    end.kind = TokKind::End;
    end.pos = here();
    return end;
}

} // namespace corvida::lcc
