// Declarations: specifiers, attributes, struct, union and enum types, and the declarations
// at file and block scope with the objects and functions they make.
#include "optimize.h"
#include "parser_internal.h"

#include <algorithm>

namespace corvida::lcc::parsing {

// Settles whether a declaration or something else follows. globalDeclaration and
// oldStyleParameters ask it before calling declSpec, and declSpec asks it again to tell a type
// name from an expression inside '_Alignas(...)' and 'typeof(...)'.
bool Parser::isTypeStart(const Token& t) {
    if (t.kind == TokKind::Keyword) {
        // Also holds words that declSpec refuses, such as '_Complex', and words that attributes()
        // reads, such as '__extension__', because a declaration may begin with them. A specifier
        // added to declSpec needs an entry here too, or a declaration that starts with it is not
        // recognised as one.
        static const char* kinds[] = {"void",
                                      "_Bool",
                                      "char",
                                      "short",
                                      "int",
                                      "long",
                                      "signed",
                                      "unsigned",
                                      "float",
                                      "double",
                                      "struct",
                                      "union",
                                      "enum",
                                      "const",
                                      "volatile",
                                      "typedef",
                                      "static",
                                      "extern",
                                      "auto",
                                      "register",
                                      "inline",
                                      "restrict",
                                      "_Noreturn",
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
                                      "__attribute__",
                                      "__attribute",
                                      "__extension__",
                                      "__builtin_va_list",
                                      "__typeof__",
                                      "typeof",
                                      "_Alignas",
                                      "_Complex",
                                      "_Thread_local",
                                      "__thread"};
        for (const char* k : kinds)
            if (t.text == k) return true;
        return false;
    }
    // so that the declaration reaches its diagnostic
    if (t.kind == TokKind::Ident && (t.text == "__complex__" || t.text == "_Imaginary"))
        return true;
    return isTypedefName(t);
}

//   attribute-specifier: ( '__attribute__' | '__extension__' ) '((' attribute-list '))'
// Attributes are accepted and ignored, except 'aligned': returns the largest alignment asked
// for, 0 when none; and 'noinline', noted for the functions of the declaration it is in.
int Parser::attributes() {
    int align = 0;
    while (is("__attribute__") || is("__attribute") || is("__extension__")) {
        // '__extension__' has no parenthesised list, so the loop goes straight on to whatever
        // follows it.
        if (accept("__extension__")) continue;
        advance();
        SourcePos pos = tok().pos;
        expect("(");
        // Counts open parentheses; expect() took the first. In '__attribute__((aligned(8)))' the
        // second one raises the level to 2, where attribute names stand, and the arguments of an
        // ignored attribute lie at level 3 or deeper, so a word 'aligned' or 'noinline' among them
        // has no effect. Level 0 ends the list.
        int level = 1;
        while (level > 0) {
            if (tok().kind == TokKind::End) errorAt(pos, "unterminated attribute");
            if (tok().kind == TokKind::Ident &&
                (tok().text == "vector_size" || tok().text == "__vector_size__"))
                errorAt(tok().pos, "vector types are not supported");
            // The word itself is skipped by the advance() at the bottom of the loop. The flag
            // stays set until globalDeclaration clears it for its next declaration.
            if (level == 2 && tok().kind == TokKind::Ident &&
                (tok().text == "noinline" || tok().text == "__noinline__"))
                noinlineSeen_ = true;
            if (level == 2 && tok().kind == TokKind::Ident &&
                (tok().text == "aligned" || tok().text == "__aligned__")) {
                const SourcePos at = tok().pos;
                advance();
                int n = kBiggestAlignment; // 'aligned' alone: the largest any type needs
                if (accept("(")) {
                    n = constExpr();
                    expect(")");
                }
                align = std::max(align, checkedAlignment(n, at));
                // The name and its argument are already consumed, so the loop starts over and the
                // next token gets the end-of-input test before anything skips it.
                continue;
            }
            if (is("("))
                ++level;
            else if (is(")"))
                --level;
            advance();
        }
    }
    return align;
}

// A power of 2 has a single bit set, so n & (n - 1) is 0 for it: 16 & 15 is 0, while 12 & 11 is 8
// and is refused. Zero and negative values are caught first. Returns n unchanged, so that callers
// can use the call as a value.
int Parser::checkedAlignment(int n, const SourcePos& pos) {
    if (n <= 0 || (n & (n - 1)) != 0)
        errorAt(pos,
                "requested alignment '" + std::to_string(n) + "' is not a positive power of 2");
    if (n > kMaxAlignment)
        errorAt(pos, "requested alignment '" + std::to_string(n) + "' is too large");
    return n;
}

// The type a declaration gives its object when it asks for an alignment: a larger one only, as
// gcc does for variables and members.
Type* Parser::alignedAtLeast(Type* t, int align) {
    // When the type is already aligned enough, t itself comes back and no new type is made.
    return align > t->align ? prog_.types.aligned(t, align) : t;
}

namespace {

// What a typedef name stands for: its type, and the volatile its specifiers said.
ScopeEntry typedefEntry(Type* t, const DeclSpec& ds) {
    // Volatile is not part of the Type here but a flag beside it, so a typedef has to carry it in
    // its scope entry; declSpec merges it into the flags of each declaration that uses the name.
    ScopeEntry e;
    e.typedefType = t;
    e.typedefVolatile = ds.isVolatile;
    return e;
}

} // namespace

// A declarator's type with the alignment its declaration asks for. A typedef takes exactly what
// 'aligned' says, smaller or larger; an object only a larger alignment.
Type* Parser::declaredType(Type* t, const DeclSpec& ds, const std::string& name) {
    // The attributes() call also moves past the attributes written after the declarator, so it has
    // to run before any of the returns below, even when no alignment results.
    const int align = std::max({ds.align, declaratorAlign_, attributes()});
    if (!align) return t;
    if (ds.isTypedef) return prog_.types.aligned(t, align);
    if (t->kind == TypeKind::Func) return t;
    // '_Alignas(2) int x' stops here, as 2 is less than the alignment of int. The 'aligned'
    // attribute alone is not refused: for an object, alignedAtLeast just leaves the type as it is.
    if (ds.hasAlignas && ds.align && ds.align < t->align)
        errorAt(ds.alignasPos,
                "'_Alignas' specifiers cannot reduce the alignment of '" + name + "'");
    return alignedAtLeast(t, align);
}

//   declaration-specifiers:
//       ( storage-class-specifier | type-specifier | type-qualifier | function-specifier
//         | alignment-specifier | attribute-specifier ) declaration-specifiers(opt)
DeclSpec Parser::declSpec(bool allowStorage) {
    // Reads specifiers in any order until a token that is none. Basic type keywords are counted, a
    // struct, union, enum, typedef or typeof type goes into 'named', and const is remembered; the
    // type is put together after the loop. Storage class, volatile and alignment go into the
    // DeclSpec, since they belong to the declared objects and not to the type.
    DeclSpec ds;
    SourcePos pos = tok().pos;
    int nVoid = 0, nBool = 0, nChar = 0, nShort = 0, nInt = 0, nLong = 0, nSigned = 0,
        nUnsigned = 0;
    int nFloat = 0, nDouble = 0;
    // The basic type keywords only count here; their combination is checked once all are read.
    auto basicTypeCount = [&](const std::string& k) -> int* {
        if (k == "void") return &nVoid;
        if (k == "_Bool") return &nBool;
        if (k == "char") return &nChar;
        if (k == "short") return &nShort;
        if (k == "int") return &nInt;
        if (k == "long") return &nLong;
        if (k == "signed" || k == "__signed" || k == "__signed__") return &nSigned;
        if (k == "unsigned") return &nUnsigned;
        if (k == "float") return &nFloat;
        if (k == "double") return &nDouble;
        return nullptr;
    };
    Type* named = nullptr;
    bool isConst = false;
    bool sawKeyword = false; // a storage class or qualifier: C89 lets 'int' be implied
    while (true) {
        // Called on every turn, so attributes may stand between any two specifiers; the largest
        // alignment wins. It has to come before the current token is looked at, because it moves
        // on.
        ds.align = std::max(ds.align, attributes());
        const Token& t = tok();
        if (t.kind == TokKind::Ident && (t.text == "__complex__" || t.text == "_Imaginary"))
            errorAt(t.pos, "complex types ('" + t.text + "') are not supported");
        if (t.kind == TokKind::Ident) {
            // Once a named type or one of the counted integer-like keywords has been read, an
            // identifier is the name being declared, even if it is also a typedef name: with
            // 'typedef int T' in an outer scope, 'unsigned T' declares a variable T.
            if (named || nVoid + nBool + nChar + nShort + nInt + nLong + nSigned + nUnsigned > 0 ||
                !isTypedefName(t))
                break;
            const ScopeEntry* entry = lookup(t.text);
            named = entry->typedefType;
            ds.isVolatile = ds.isVolatile || entry->typedefVolatile;
            advance();
            continue;
        }
        if (t.kind != TokKind::Keyword) break;
        const std::string& k = t.text;
        if (k == "typedef" || k == "static" || k == "extern" || k == "auto" || k == "register" ||
            k == "_Thread_local" || k == "__thread") {
            // Struct members come here with allowStorage false. 'auto' and 'register' pass this
            // test but set no flag.
            if (!allowStorage) errorAt(t.pos, "storage class '" + k + "' is not allowed here");
            if (k == "typedef")
                ds.isTypedef = true;
            else if (k == "static")
                ds.isStatic = true;
            else if (k == "extern")
                ds.isExtern = true;
            // The three flags are added up as 0 or 1, so 'typedef static' and 'static extern' both
            // give 2 and are refused.
            if (ds.isTypedef + ds.isStatic + ds.isExtern > 1)
                errorAt(t.pos, "more than one storage class");
            sawKeyword = true;
            advance();
        } else if (k == "const" || k == "__const" || k == "__const__") {
            isConst = true;
            sawKeyword = true;
            advance();
        } else if (k == "volatile" || k == "__volatile" || k == "__volatile__") {
            ds.isVolatile = true;
            sawKeyword = true;
            advance();
        } else if (k == "inline" || k == "__inline" || k == "__inline__" || k == "restrict" ||
                   k == "__restrict" || k == "__restrict__" || k == "_Noreturn") {
            advance();
        } else if (k == "_Alignas") {
            const SourcePos at = t.pos;
            advance();
            expect("(");
            int n;
            // '_Alignas(double)' takes the alignment of the type, '_Alignas(16)' the number
            // itself. With several specifiers the largest counts, and the position of the last one
            // is kept for the message in declaredType or structDecl.
            if (isTypeStart(tok())) {
                n = parseTypeName()->align;
            } else {
                n = constExpr();
                if (n != 0) checkedAlignment(n, at); // _Alignas(0) asks for nothing
            }
            expect(")");
            ds.align = std::max(ds.align, n);
            ds.alignasPos = at;
            ds.hasAlignas = true;
        } else if (int* count = basicTypeCount(k)) {
            ++*count;
            advance();
        } else if (k == "_Complex" || k == "__complex__" || k == "_Imaginary") {
            errorAt(t.pos, "complex types ('" + k + "') are not supported");
        } else if (k == "struct" || k == "union") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            named = structDecl(k == "union");
        } else if (k == "enum") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            named = enumDecl();
        } else if (k == "__builtin_va_list") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            // On this target a va_list is a plain char pointer.
            named = prog_.types.pointerTo(prog_.types.charT);
        } else if (k == "__typeof__" || k == "typeof") {
            advance();
            expect("(");
            // For an expression just the type is kept. Its tree is dropped, so nothing in it runs.
            if (isTypeStart(tok())) {
                named = parseTypeName();
            } else {
                named = expr()->type;
            }
            expect(")");
        } else {
            break;
        }
    }
    // Leaves out float and double, whose combinations follow rules of their own and are settled
    // first.
    int basics = nVoid + nBool + nChar + nShort + nInt + nLong + nSigned + nUnsigned;
    if (named && (basics || nFloat || nDouble))
        errorAt(pos, "two or more data types in declaration specifiers");
    // 'long' is the one other keyword allowed here, once and with 'double': 'long double' gives
    // basics - nLong = 0 and passes, 'unsigned double' gives 1 and fails, and 'long float' fails
    // on the last test.
    if (nFloat + nDouble) {
        // 'long double' is double on this target
        if (nFloat + nDouble > 1 || basics - nLong > 0 || nLong > 1 || (nLong && nFloat))
            errorAt(pos, "invalid combination of type specifiers");
        Type* ft = nFloat ? prog_.types.floatT : prog_.types.doubleT;
        ds.type = isConst ? prog_.types.qualified(ft, true) : ft;
        return ds;
    }
    if (nLong > 2) errorAt(pos, "'long long long' is too long for lcc");
    // At most one of void, _Bool and char, and none of them with short, int or long. 'unsigned
    // char' and 'short int' pass; 'char int', 'short long', 'signed unsigned' and 'unsigned _Bool'
    // do not.
    if (nVoid + nBool + nChar > 1 || (nVoid + nBool + nChar && nShort + nInt + nLong) ||
        nShort > 1 || nInt > 1 || (nShort && nLong) || nSigned > 1 || nUnsigned > 1 ||
        nSigned + nUnsigned > 1 || ((nVoid || nBool) && nSigned + nUnsigned))
        errorAt(pos, "invalid combination of type specifiers");
    TypeArena& T = prog_.types;
    Type* t;
    // The order matters: 'int' is tested last, so in 'long int' or 'short int' the longer or
    // shorter keyword decides. 'unsigned' alone ends as unsigned int, and 'static x' as int. With
    // nothing read at all t stays unset, so the code below relies on errorAt not returning.
    if (named)
        t = named;
    else if (nVoid)
        t = T.voidT;
    else if (nBool)
        t = T.boolT;
    else if (nChar)
        t = nUnsigned ? T.ucharT : nSigned ? T.scharT : T.charT;
    else if (nShort)
        t = nUnsigned ? T.ushortT : T.shortT;
    else if (nLong == 2)
        t = nUnsigned ? T.ullongT : T.llongT;
    else if (nLong)
        t = nUnsigned ? T.ulongT : T.longT;
    else if (basics || sawKeyword)
        t = nUnsigned ? T.uintT : T.intT;
    else
        errorAt(pos, "type specifier missing");
    // Const is applied once the whole type is known, so 'const int' and 'int const' come out the
    // same.
    if (isConst) t = T.qualified(t, true);
    ds.type = t;
    return ds;
}

//   identifier(opt)
// The tag after 'struct', 'union' or 'enum', empty when there is none.
std::string Parser::optionalTag() {
    if (tok().kind != TokKind::Ident) return {};
    std::string tag = tok().text;
    advance();
    return tag;
}

// A reference to a tag already declared in some enclosing scope; null when none is.
Type* Parser::visibleTagOfKind(const std::string& tag, TypeKind kind, SourcePos pos) {
    // The search goes through the enclosing scopes, so a tag of an outer block is found too. Null
    // tells the caller to make a new, still unfilled type.
    Type* existing = lookupTag(tag);
    if (existing && existing->kind != kind)
        errorAt(pos, "'" + tag + "' defined as the wrong kind of tag");
    return existing;
}

//   struct-or-union-specifier:
//       struct-or-union identifier(opt) '{' struct-declaration-list '}'
//       struct-or-union identifier
//   struct-declaration: specifier-qualifier-list struct-declarator-list(opt) ';'
//   struct-declarator:  declarator | declarator(opt) ':' constant-expression
// (after 'struct' or 'union')
Type* Parser::structDecl(bool isUnion) {
    // Without braces this returns the visible type of that tag or makes an incomplete one. With
    // braces it reads the members and lays them out as it goes: a structure advances a position in
    // bits, a union keeps the largest member's size, and both collect the strictest alignment. The
    // type is filled in at the end, in the same Type object that earlier references already hold.
    const TypeKind kind = isUnion ? TypeKind::Union : TypeKind::Struct;
    int typeAlign = attributes(); // 'aligned' here or after the braces aligns the type
    SourcePos pos = tok().pos;
    std::string tag = optionalTag();
    if (!tag.empty() && !is("{")) {
        if (Type* existing = visibleTagOfKind(tag, kind, pos)) return existing;
        // An incomplete type of size 0, entered in the innermost scope. Pointers to it can be made
        // at once, and a later definition in the same scope finds this entry and completes it.
        Type t;
        t.kind = kind;
        t.isComplete = false;
        t.size = 0;
        t.align = 1;
        t.tag = tag;
        Type* nt = prog_.types.make(t);
        scopes_.back().tags[tag] = nt;
        return nt;
    }
    expect("{");
    Type* st = nullptr;
    if (!tag.empty()) {
        // A definition looks in the innermost scope alone: an outer struct of the same tag is
        // hidden and not redefined. Reusing the entry found here is what completes the types of
        // pointers made before the definition.
        auto f = scopes_.back().tags.find(tag);
        if (f != scopes_.back().tags.end()) {
            if (f->second->isComplete) errorAt(pos, "redefinition of '" + tag + "'");
            if (f->second->kind != kind)
                errorAt(pos, "'" + tag + "' defined as the wrong kind of tag");
            st = f->second;
        }
    }
    if (!st) {
        Type t;
        t.kind = kind;
        t.tag = tag.empty() ? "<anonymous>" : tag;
        st = prog_.types.make(t);
        if (!tag.empty()) scopes_.back().tags[tag] = st;
    }
    // Incomplete while its members are read, so a member of the structure's own type is refused
    // below as incomplete, while a pointer to it is fine.
    st->isComplete = false;
    std::vector<Member> members;
    // Counted in bits so that bit-fields and ordinary members share one position; an ordinary
    // member first rounds it up to a byte and then to its alignment.
    long bits = 0; // struct layout position in bits
    long size = 0; // union size
    int align = 1;
    while (!accept("}")) {
        if (tok().kind == TokKind::End) errorAt(pos, "unterminated struct declaration");
        if (accept(";")) continue;
        if (is("_Static_assert")) {
            errorAt(tok().pos, "_Static_assert is not supported");
        }
        DeclSpec ds = declSpec(false);
        bool first = true;
        // an untagged struct or union without a declarator: its members belong to this one
        const bool anonymousMember =
            is(";") && (ds.type->kind == TypeKind::Struct || ds.type->kind == TypeKind::Union) &&
            ds.type->tag == "<anonymous>";
        // An anonymous member goes round once and leaves its ';' for the accept at the top of the
        // outer loop. In the other case the ';' ends the list, and 'struct S { int; }' adds no
        // member.
        while (anonymousMember ? first : !accept(";")) {
            if (!first) expect(",");
            first = false;
            Member m;
            m.pos = tok().pos;
            Type* mt = ds.type;
            int memberAlign = ds.align;
            if (!is(":")) {
                SourcePos np;
                if (anonymousMember) {
                    // anonymous struct/union member
                } else {
                    mt = declarator(ds.type, m.name, np);
                    memberAlign = std::max(memberAlign, declaratorAlign_);
                }
            }
            memberAlign = std::max(memberAlign, attributes());
            // With a ':' next, the requested alignment is not applied, and a bit-field keeps the
            // alignment of its declared type.
            if (memberAlign && !is(":")) {
                if (ds.hasAlignas && ds.align && ds.align < mt->align)
                    errorAt(ds.alignasPos,
                            "'_Alignas' specifiers cannot reduce the alignment of '" + m.name +
                                "'");
                mt = alignedAtLeast(mt, memberAlign);
            }
            m.type = mt;
            if (accept(":")) {
                int w = constExpr();
                if (!isInteger(mt)) errorAt(m.pos, "bit-field has a non-integer type");
                if (w < 0 || w > mt->size * 8) errorAt(m.pos, "invalid bit-field width");
                if (w == 0 && !m.name.empty()) errorAt(m.pos, "named bit-field has zero width");
                m.isBitField = true;
                m.bitWidth = w;
            }
            if (mt->kind == TypeKind::Func) errorAt(m.pos, "field declared as a function");
            if (mt->isVla)
                errorAt(m.pos, "a member of a structure or union cannot have a variably modified "
                               "type");
            // A negative length marks an array declared without one. It is the one incomplete type
            // let through here.
            bool flexible = mt->kind == TypeKind::Array && mt->arrayLen < 0;
            if (!mt->isComplete && !flexible)
                errorAt(m.pos, "field has incomplete type '" + typeName(mt) + "'");
            if (flexible) {
                // With length 0 the array goes through the ordinary layout below: it gets an
                // offset aligned for its elements and adds nothing to the size.
                m.type = mt = prog_.types.arrayOf(mt->base, 0);
                m.isFlexible = true;
            }
            if (!m.name.empty()) {
                for (const Member& o : members)
                    if (o.name == m.name) errorAt(m.pos, "duplicate member '" + m.name + "'");
            }
            if (m.isBitField) {
                long unitBits = mt->size * 8;
                // A zero-width field makes no member. In a structure it moves the position to the
                // next unit of its type: at bit 13, 'int : 0' gives (13 + 31) / 32 * 32 = 32. The
                // alignment stays as it was.
                if (m.bitWidth == 0) {
                    if (!isUnion) bits = (bits + unitBits - 1) / unitBits * unitBits;
                    continue;
                }
                // A field goes right after the previous one unless it would cross a unit of its
                // type. In { char c; int a : 5; int b : 30; }, a takes bits 8 to 12 of the first
                // int; b would reach from 13 to 42, so it starts at 32, with offset 4 and bit
                // offset 0. The position ends at 62, which makes 8 bytes.
                long start = isUnion ? 0 : bits;
                if (start / unitBits != (start + m.bitWidth - 1) / unitBits)
                    start = (start + unitBits - 1) / unitBits * unitBits;
                m.offset = static_cast<int>(start / unitBits * mt->size);
                m.bitOffset = static_cast<int>(start % unitBits);
                // Changes the type, offset and bit offset of m alone. mt remains the declared
                // type, so the structure's alignment below still follows 'long long'.
                if (is64(mt)) narrowLongLongBitField(m);
                if (isUnion) // the bytes its bits need; its type's alignment rounds that up
                    size = std::max(size, static_cast<long>((m.bitWidth + 7) / 8));
                else
                    bits = start + m.bitWidth;
            } else if (isUnion) {
                m.offset = 0;
                size = std::max(size, static_cast<long>(mt->size));
            } else {
                // After bit-fields that end at bit 13, the next free byte is (13 + 7) / 8 = 2. A
                // short goes there, while an int is rounded up to offset 4.
                long bytes = (bits + 7) / 8;
                bytes = (bytes + mt->align - 1) / mt->align * mt->align;
                m.offset = static_cast<int>(bytes);
                bits = (bytes + mt->size) * 8;
            }
            // an unnamed bit-field's type leaves the structure's alignment alone, as the ABI says
            if (!(m.isBitField && m.name.empty())) align = std::max(align, mt->align);
            // Tested as members are added, so a long list stops at the member that passes the
            // limit. The final size, which is stored as an int, starts from sums that have passed
            // this test.
            if (bits / 8 > kMaxObjectSize || size > kMaxObjectSize)
                errorAt(m.pos, "struct is too large");
            members.push_back(m);
        }
    }
    // The attribute after '}' and the one after 'struct' can raise the alignment that the members
    // need, but not lower it.
    typeAlign = std::max(typeAlign, attributes());
    align = std::max(align, typeAlign);
    long total = isUnion ? size : (bits + 7) / 8;
    // The size is rounded up to the alignment so that the elements of an array stay aligned: 5
    // bytes of members with alignment 4 make 8, and with 'aligned(16)' they make 16.
    total = (total + align - 1) / align * align;
    st->members = std::move(members);
    st->size = static_cast<int>(total);
    st->align = align;
    st->isComplete = true;
    // Has to come after the members, size and alignment of st are final.
    TypeArena::completeVariants(st);
    return st;
}

// A 'long long' bit-field lies in an 8-byte unit. One of at most 32 bits that stays within one
// word of it reads and writes as a field of that word: its value is an int or unsigned int
// either way, as with gcc. Wider fields, and those that straddle the two words, keep the 8-byte
// unit.
void Parser::narrowLongLongBitField(Member& m) {
    // A field of 10 bits at bit 40 has 40 / 32 = 49 / 32 = 1, so it moves to offset + 4 with bit
    // offset 8. At bit 28 it would end at bit 37, in the other word, and it keeps the 8-byte unit.
    if (m.bitWidth > 32 || m.bitOffset / 32 != (m.bitOffset + m.bitWidth - 1) / 32) return;
    m.offset += m.bitOffset / 32 * 4;
    m.bitOffset %= 32;
    m.type = m.type->isUnsigned ? prog_.types.uintT : prog_.types.intT;
}

//   enum-specifier: 'enum' identifier(opt) '{' enumerator-list ','(opt) '}' | 'enum' identifier
//   enumerator:     enumeration-constant ( '=' constant-expression )(opt)
// (after 'enum')
Type* Parser::enumDecl() {
    skipAttributes();
    SourcePos pos = tok().pos;
    std::string tag = optionalTag();
    if (!tag.empty() && !is("{")) {
        // A tag not seen before gets a type of its own here, entered in the innermost scope.
        if (Type* existing = visibleTagOfKind(tag, TypeKind::Enum, pos)) return existing;
        Type* t = prog_.types.enumType();
        t->tag = tag;
        scopes_.back().tags[tag] = t;
        return t;
    }
    expect("{");
    Type* t = prog_.types.enumType();
    t->tag = tag.empty() ? "<anonymous>" : tag;
    if (!tag.empty()) scopes_.back().tags[tag] = t;
    int32_t next = 0;
    bool first = true;
    bool anyNegative = false;
    while (moreInBraceList(first)) {
        SourcePos npos = tok().pos;
        std::string name = expectIdent();
        skipAttributes();
        // A given value restarts the count: { A = 5, B, C = -1, D } gives 5, 6, -1 and 0.
        if (accept("=")) next = constExpr();
        // Constants are ordinary names of the enclosing scope, entered one by one, so a later
        // enumerator's value may use an earlier one. The clash test covers this scope alone; a
        // name of an outer scope is hidden.
        auto& names = scopes_.back().names;
        if (names.count(name)) errorAt(npos, "redefinition of '" + name + "'");
        ScopeEntry e;
        e.isEnumConst = true;
        e.enumValue = next;
        anyNegative = anyNegative || next < 0;
        names[name] = e;
        // Added as unsigned, because going past the largest int would be undefined in signed
        // arithmetic; here it wraps to the smallest. A constant that takes the wrapped value
        // counts as negative above.
        next = static_cast<int32_t>(static_cast<uint32_t>(next) + 1u);
    }
    skipAttributes();
    // Without negative values the enumeration is compatible with unsigned int, as with gcc: it
    // matters for its bit-fields, comparisons and divisions.
    t->isUnsigned = !anyNegative;
    return t;
}

// Finds or makes the one object that stands for a file-scope name. Later declarations update that
// object and return it, so trees built from an earlier declaration see the completed type. Whether
// the name is also defined is for the caller to record.
Obj* Parser::declareGlobal(const std::string& name, Type* t, const DeclSpec& ds,
                           const SourcePos& pos) {
    auto& names = scopes_.front().names;
    auto it = names.find(name);
    if (it != names.end()) {
        ScopeEntry& e = it->second;
        if (!e.var) errorAt(pos, "redefinition of '" + name + "' as a different kind of symbol");
        Obj* o = e.var;
        if (!sameType(o->type, t)) {
            // an incomplete array declaration may be completed later
            if (!(o->type->kind == TypeKind::Array && t->kind == TypeKind::Array &&
                  sameType(o->type->base, t->base)))
                errorAt(pos, "conflicting types for '" + name + "'");
        }
        // A declaration that says more replaces the type: after 'int a[];', 'int a[4];' gives the
        // length, while a later 'int a[];' leaves it alone. In the same way a prototype replaces a
        // declaration without one.
        if (t->kind == TypeKind::Array && t->arrayLen >= 0) o->type = t;
        if (t->kind == TypeKind::Func && t->hasPrototype) o->type = t;
        // Static is set and not taken back, so 'static int f(void);' followed by 'int f(void) {
        // ... }' leaves f static.
        if (ds.isStatic) o->isStatic = true;
        return o;
    }
    Obj* o = prog_.newObj();
    o->name = name;
    o->label = name;
    o->type = t;
    o->pos = pos;
    o->isFunction = t->kind == TypeKind::Func;
    o->isStatic = ds.isStatic;
    o->isVolatile = ds.isVolatile;
    ScopeEntry e;
    e.var = o;
    names[name] = e;
    prog_.globals.push_back(o);
    return o;
}

// Gives the object for a library helper that the source did not call by name, such as the one
// behind __builtin_clz. A declaration already at file scope, from a header or an earlier request,
// is used as it is; otherwise one is made from the table below. Both paths note the reference.
Obj* Parser::runtimeFunction(const std::string& name, const SourcePos& pos) {
    auto& names = scopes_.front().names;
    auto f = names.find(name);
    if (f != names.end()) {
        if (!f->second.var || !f->second.var->isFunction)
            errorAt(pos, "'" + name + "' is not the runtime library's function");
        noteRef(f->second.var);
        return f->second.var;
    }
    // What the runtime headers declare; the link step adds the library's definition.
    TypeArena& T = prog_.types;
    struct Signature {
        Type* result;
        std::vector<Type*> params;
    };
    // Built anew when it is needed: its types belong to this program's type arena, so a static
    // table would keep pointers into the first program's.
    const std::map<std::string, Signature> library = {
        {"__corvida_mul64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_udiv64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_umod64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_sdiv64", {T.llongT, {T.llongT, T.llongT}}},
        {"__corvida_smod64", {T.llongT, {T.llongT, T.llongT}}},
        {"__corvida_shl64", {T.ullongT, {T.ullongT, T.intT}}},
        {"__corvida_lshr64", {T.ullongT, {T.ullongT, T.intT}}},
        {"__corvida_ashr64", {T.llongT, {T.llongT, T.intT}}},
        {"__corvida_u64_to_double", {T.doubleT, {T.ullongT}}},
        {"__corvida_s64_to_double", {T.doubleT, {T.llongT}}},
        {"__corvida_u64_to_float", {T.floatT, {T.ullongT}}},
        {"__corvida_s64_to_float", {T.floatT, {T.llongT}}},
        {"__corvida_double_to_u64", {T.ullongT, {T.doubleT}}},
        {"__corvida_double_to_s64", {T.llongT, {T.doubleT}}},
        {"__corvida_clz", {T.intT, {T.uintT}}},
        {"__corvida_ctz", {T.intT, {T.uintT}}},
        {"__corvida_popcount", {T.intT, {T.uintT}}},
        {"__corvida_parity", {T.intT, {T.uintT}}},
        {"__corvida_ffs", {T.intT, {T.intT}}},
        {"__corvida_clzll", {T.intT, {T.ullongT}}},
        {"__corvida_ctzll", {T.intT, {T.ullongT}}},
        {"__corvida_popcountll", {T.intT, {T.ullongT}}},
        {"__corvida_bswap32", {T.uintT, {T.uintT}}},
        {"__corvida_bswap16", {T.ushortT, {T.ushortT}}},
    };
    auto sig = library.find(name);
    // A helper that no header has declared needs its signature in the table, so adding one to the
    // parser means adding it here too.
    if (sig == library.end()) errorAt(pos, "internal: no runtime function '" + name + "'");
    Type* ft = T.func(sig->second.result);
    ft->params = sig->second.params;
    // Enters the name at file scope, so the next request for the same helper returns from the
    // lookup at the top.
    Obj* o = declareGlobal(name, ft, DeclSpec{}, pos);
    noteRef(o);
    return o;
}

// A parameter the prototype made, now a local of the function being defined.
Obj* Parser::adoptParameter(Obj* o, Type* t, const SourcePos& pos) {
    // The object is kept and not replaced by a new local, because size expressions in the
    // parameter types may already name it, as m does in 'int a[n][m]'. Only its type, position and
    // scope entry are brought up to date.
    o->type = t;
    o->pos = pos;
    fn_->locals.push_back(o);
    auto& names = scopes_.back().names;
    if (names.count(o->name)) errorAt(pos, "redefinition of '" + o->name + "'");
    ScopeEntry e;
    e.var = o;
    names[o->name] = e;
    return o;
}

// The sizes of the variable length array types of the parameters (int a[n][m] points to rows
// of m ints), computed on entry from the parameters before them.
std::vector<Node*> Parser::parameterVlaSizes(Obj* f) {
    std::vector<Node*> sizes;
    TypeArena& T = prog_.types;
    for (Obj* p : f->params) {
        // Collected from the outside in, following pointers and arrays down to the element type.
        std::vector<Type*> levels;
        for (Type* t = p->type; t && (t->kind == TypeKind::Ptr || t->kind == TypeKind::Array);
             t = t->base)
            if (t->isVla) levels.push_back(t);
        // Worked out from the inside out, as a row's size needs the size of its elements. For 'int
        // a[n][m][k]' with m = 5 and k = 3, the inner rows take 3 * 4 = 12 bytes and the outer
        // ones 5 * 12 = 60.
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            Type* t = *it;
            // Passes over a level whose size has already been set and one that has no length
            // expression to work from.
            if (t->vlaSize || !t->vlaLength) continue;
            if (t->base->isVla && !t->base->vlaSize) continue; // rows of '[*]' arrays
            Obj* size = newLocal("", T.uintT, p->pos);
            Node* elemSize = t->base->isVla ? s_.var(t->base->vlaSize, p->pos)
                                            : s_.num(t->base->size, p->pos, T.uintT);
            Node* bytes =
                s_.binary(NodeKind::Mul, s_.cast(t->vlaLength, T.uintT, p->pos), elemSize, p->pos);
            sizes.push_back(s_.assign(s_.var(size, p->pos), bytes, p->pos));
            // From here on the type refers to the hidden local, both for the next level out and
            // for the body, which is parsed later. The local has its value at run time because
            // functionDefinition puts these assignments before the body's statements.
            t->vlaSize = size;
        }
    }
    return sizes;
}

// A parameter whose type asks for more alignment than its argument word has (an 'aligned' pointer
// or typedef) is copied on entry to storage with that alignment, which its name then stands for.
std::vector<Node*> Parser::alignedParameterCopies(Obj* f) {
    std::vector<Node*> copies;
    for (Obj* param : f->params) {
        Type* t = param->type;
        // The argument area gives a parameter 4 or more bytes of alignment, as argWordAlign counts
        // in words. Aggregates are left where they are, and an unnamed parameter has no name to
        // redirect.
        if (isAggregate(t) || t->align <= 4 * argWordAlign(t) || param->name.empty()) continue;
        Obj* copy = newLocal("", t, param->pos);
        Node* place = t->align > kStackAlignment ? placeOverAligned(copy, param->name, copies)
                                                 : s_.var(copy, param->pos);
        // placeOverAligned has already pointed the name at its hidden pointer. For the smaller
        // alignments the name is moved to the copy here, so the body, parsed afterwards, uses the
        // copy and not the argument word.
        if (t->align <= kStackAlignment) scopes_.back().names[param->name].var = copy;
        // Comes after anything placeOverAligned added to the list, since the place written to is
        // reached through the pointer set there.
        copies.push_back(s_.assign(place, s_.var(param, param->pos), param->pos));
    }
    return copies;
}

// An empty name makes a hidden local that no source text can reach, as used for array sizes,
// aligned copies and pointers to them. A named one must be new in the innermost scope, though it
// may hide an outer name.
Obj* Parser::newLocal(const std::string& name, Type* t, const SourcePos& pos) {
    Obj* o = prog_.newObj();
    o->name = name;
    o->type = t;
    o->pos = pos;
    o->isLocal = true;
    // Outside a function there is no list to join; the object is still made and entered in the
    // scope.
    if (fn_) fn_->locals.push_back(o);
    if (!name.empty()) {
        auto& names = scopes_.back().names;
        if (names.count(name)) errorAt(pos, "redefinition of '" + name + "'");
        ScopeEntry e;
        e.var = o;
        names[name] = e;
    }
    return o;
}

//   external-declaration: function-definition | declaration
//   function-definition:  declaration-specifiers declarator declaration-list(opt)
//                         compound-statement
//   declaration:          declaration-specifiers init-declarator-list(opt) ';'
void Parser::globalDeclaration() {
    if (accept(";")) return;
    if (is("_Static_assert")) errorAt(tok().pos, "_Static_assert is not supported");
    if (is("__asm__") || is("asm") || is("__asm"))
        errorAt(tok().pos, "inline assembly is not supported");
    SourcePos startPos = tok().pos;
    // Cleared before the specifiers are read, so that a 'noinline' among them or after any
    // declarator counts for this declaration and not for the next.
    noinlineSeen_ = false;
    DeclSpec ds;
    if (isTypeStart(tok())) {
        ds = declSpec(true);
    } else if (tok().kind == TokKind::Ident && isAt(p_ + 1, "(")) {
        // C89: a function declared without a type returns int
        ds.type = prog_.types.intT;
    } else if (tok().kind == TokKind::Ident && isAt(p_ + 1, ";")) {
        errorAt(startPos, "type specifier missing for '" + tok().text + "'");
    } else {
        errorAt(startPos, "expected declaration before " + describe(tok()));
    }
    // A declaration without declarators, such as 'struct S { int a; };', has done its work in
    // declSpec.
    if (accept(";")) return;
    bool first = true;
    while (true) {
        if (!first) expect(",");
        first = false;
        std::string name;
        SourcePos np = tok().pos;
        // Emptied for each declarator, because functionDefinition takes its parameter names and
        // positions from these lists.
        pendingParamNames_.clear();
        pendingParamPos_.clear();
        Type* t = declarator(ds.type, name, np);
        t = declaredType(t, ds, name);
        if (name.empty()) errorAt(np, "declaration does not declare anything");
        if (ds.isTypedef) {
            // Declaring a typedef again is accepted when the type is the same. Any other earlier
            // meaning of the name is refused.
            auto& names = scopes_.front().names;
            auto it = names.find(name);
            if (it != names.end() &&
                !(it->second.typedefType && sameType(it->second.typedefType, t)))
                errorAt(np, "redefinition of '" + name + "'");
            names[name] = typedefEntry(t, ds);
        } else if (t->kind == TypeKind::Func) {
            Obj* f = declareGlobal(name, t, ds, np);
            if (!f->isFunction)
                errorAt(np, "redefinition of '" + name + "' as a different kind of symbol");
            if (noinlineSeen_) f->noInline = true;
            // After a plain identifier list, as in 'f(a, b)', anything but ';' or ',' must be the
            // parameter declarations of a K&R definition or its '{'.
            const bool oldStyle = pendingIdentifierList_ && !is(";") && !is(",");
            if (is("{") || oldStyle) {
                if (f->isDefined && !prog_.libraryMode && prog_.systemFiles.count(f->pos.file)) {
                    // the program's own definition replaces the library's
                    f->isDefined = false;
                    // All that the first definition left has to go, as functionDefinition and the
                    // functions it calls append to these lists; old entries would double the
                    // parameters. The object itself stays, so calls parsed earlier reach the new
                    // definition.
                    f->body = nullptr;
                    f->params.clear();
                    f->locals.clear();
                    f->refs.clear();
                    f->isStatic = ds.isStatic;
                    f->pos = np;
                }
                if (f->isDefined) errorAt(np, "redefinition of '" + name + "'");
                if (oldStyle) t = oldStyleParameters(t);
                functionDefinition(f, t, pendingParamNames_, pendingParamPos_);
                // A function body ends the declaration: no ';' follows, and no further
                // declarators.
                return;
            }
        } else {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            Obj* v = declareGlobal(name, t, ds, np);
            if (v->isFunction)
                errorAt(np, "redefinition of '" + name + "' as a different kind of symbol");
            if (accept("=")) {
                if (v->hasInit) errorAt(np, "redefinition of '" + name + "'");
                parseGlobalInit(v);
                v->isDefined = true;
            } else if (!ds.isExtern) {
                // Without an initialiser the object is a tentative definition, which later
                // declarations of the name may repeat. 'extern' without one defines nothing.
                v->isDefined = true;
                v->isTentative = true;
            }
            // Looks at v->type and not at t, since an earlier declaration may have supplied the
            // length. A tentative array may still lack it, because a later declaration can give
            // it.
            if (v->isDefined && !v->type->isComplete &&
                !(v->type->kind == TypeKind::Array && v->isTentative))
                errorAt(np, "variable '" + name + "' has incomplete type");
        }
        if (accept(";")) return;
    }
}

//   declaration-list: declaration | declaration-list declaration
// The declarations between a K&R definition's ')' and '{'. A parameter not declared is an int;
// the function keeps no prototype, so its callers promote the arguments (float to double).
Type* Parser::oldStyleParameters(Type* ft) {
    // Filled in the order of the declarations; the parameters are then taken in the order of the
    // identifier list. For 'f(a, b) char b; { ... }' the result is int for a and char for b.
    std::map<std::string, Type*> declared;
    while (!is("{")) {
        if (tok().kind == TokKind::End || !isTypeStart(tok()))
            errorAt(tok().pos, "expected parameter declaration before " + describe(tok()));
        DeclSpec ds = declSpec(true);
        do {
            std::string name;
            SourcePos np = tok().pos;
            Type* pt = declarator(ds.type, name, np);
            if (std::find(pendingParamNames_.begin(), pendingParamNames_.end(), name) ==
                pendingParamNames_.end())
                errorAt(np, "declaration for parameter '" + name + "' but no such parameter");
            // Arrays and functions become pointers, as for any parameter. A float is taken as
            // double, since that is what a caller without a prototype passes.
            if (pt->kind == TypeKind::Array)
                pt = prog_.types.pointerTo(pt->base);
            else if (pt->kind == TypeKind::Func)
                pt = prog_.types.pointerTo(pt);
            else if (pt->kind == TypeKind::Float)
                pt = prog_.types.doubleT;
            declared[name] = pt;
        } while (accept(","));
        expect(";");
    }
    // A new function type, so the one the declarator made is left as it was.
    Type* withParams = prog_.types.func(ft->base);
    withParams->hasPrototype = false;
    for (const std::string& name : pendingParamNames_) {
        auto it = declared.find(name);
        withParams->params.push_back(it == declared.end() ? prog_.types.intT : it->second);
    }
    return withParams;
}

//   compound-statement (the body of a function-definition whose declarator is read)
void Parser::functionDefinition(Obj* f, Type* ft, std::vector<std::string> paramNames,
                                std::vector<SourcePos> paramPos) {
    // Sets up the per-function state, gives the parameters their places in the argument words,
    // parses the body and puts the entry code in front of it. Marked defined before the body is
    // parsed, so the function already counts as defined inside itself.
    f->isDefined = true;
    f->type = ft;
    f->isVariadic = ft->isVariadic;
    fn_ = f;
    refOwner_ = f;
    staticLocalSeen_ = false;
    fnLabels_.clear();
    gotoUses_.clear();
    labelDefined_.clear();
    gotoSites_.clear();
    labelVla_.clear();
    vla_ = breakVla_ = continueVla_ = switchVla_ = nullptr;
    // This scope holds the parameters and __func__. alignedParameterCopies changes entries in it,
    // so that call has to come after the parameters are declared and before the body is parsed.
    enterScope();
    if (ft->base->kind != TypeKind::Void && !ft->base->isComplete)
        errorAt(f->pos, "function returns an incomplete type");
    // A struct or union result takes the first argument word for itself, so the parameters start
    // at word 1.
    int word = (ft->base->kind == TypeKind::Struct || ft->base->kind == TypeKind::Union) ? 1 : 0;
    for (size_t i = 0; i < ft->params.size(); ++i) {
        std::string n = i < paramNames.size() ? paramNames[i] : std::string();
        SourcePos pp = i < paramPos.size() ? paramPos[i] : f->pos;
        if (n.empty()) errorAt(pp, "parameter name omitted");
        if (!ft->params[i]->isComplete) errorAt(pp, "parameter has incomplete type");
        Obj* p = i < pendingParamObjs_.size() && pendingParamObjs_[i]
                     ? adoptParameter(pendingParamObjs_[i], ft->params[i], pp)
                     : newLocal(n, ft->params[i], pp);
        p->isParam = true;
        // Rounds up to the parameter's alignment in words. For a function returning a struct with
        // parameters (int a, double b, char c), and an alignment of 2 words for b, a gets word 1,
        // b words 2 and 3, and c word 4.
        word = (word + argWordAlign(ft->params[i]) - 1) / argWordAlign(ft->params[i]) *
               argWordAlign(ft->params[i]);
        p->paramWord = word;
        word += (ft->params[i]->size + 3) / 4;
        f->params.push_back(p);
    }
    // __func__
    {
        // Both names stand for one string object with the function's name, visible throughout the
        // body.
        ScopeEntry e;
        Obj* s = addString(f->name, f->pos);
        e.var = s;
        scopes_.back().names["__func__"] = e;
        scopes_.back().names["__FUNCTION__"] = e;
    }
    // Precedes the entry code as well as the body, so that the nodes of both belong to this
    // function.
    prog_.beginFunctionNodes(f);
    std::vector<Node*> sizes = alignedParameterCopies(f);
    for (Node* size : parameterVlaSizes(f))
        sizes.push_back(size);
    f->body = compoundStatement();
    // Inserted by index, which keeps their order: first the aligned copies with their pointers,
    // then the array sizes, then the body's own statements.
    for (size_t i = 0; i < sizes.size(); ++i) {
        Node* st = prog_.newNode(NodeKind::ExprStmt, sizes[i]->pos);
        st->lhs = sizes[i];
        f->body->body.insert(f->body->body.begin() + static_cast<long>(i), st);
    }
    // Reaching the '}' of main returns 0 (C99).
    if (f->name == "main" && ft->base->kind == TypeKind::Int &&
        (f->body->body.empty() || f->body->body.back()->kind != NodeKind::Return)) {
        Node* ret = prog_.newNode(NodeKind::Return, f->body->pos);
        ret->lhs = s_.num(0, f->body->pos);
        f->body->body.push_back(ret);
    }
    leaveScope();
    // Checked after the whole body, since a goto may come before its label.
    for (auto& [name, pos] : gotoUses_)
        if (!labelDefined_[name]) errorAt(pos, "use of undeclared label '" + name + "'");
    checkGotos();
    prog_.endFunctionNodes();
    fn_ = nullptr;
    refOwner_ = nullptr;
    // The function is complete by now. The inline copy is taken first, because functionParsed may
    // have the code made at once, and the optimising passes rewrite the body in place.
    keepInlineBody(prog_, f, staticLocalSeen_);
    if (prog_.functionParsed) prog_.functionParsed(f);
}

// Makes a static char array with a terminating zero: "ab" has type char[3] and the bytes 'a', 'b',
// 0. Zeros inside the text are kept, as the length comes from the string's size. The dot keeps the
// label apart from any C identifier.
Obj* Parser::addString(const std::string& bytes, const SourcePos& pos) {
    Obj* s = prog_.newObj();
    s->name = "";
    s->label = "S." + std::to_string(prog_.newLabel());
    s->type = prog_.types.arrayOf(prog_.types.charT, static_cast<int>(bytes.size()) + 1);
    s->pos = pos;
    s->isStatic = true;
    s->isDefined = true;
    s->hasInit = true;
    s->init.assign(bytes.begin(), bytes.end());
    s->init.push_back(0);
    prog_.globals.push_back(s);
    return s;
}

// A local aligned beyond what the stack pointer keeps: `v` becomes storage with room to align it,
// and a hidden pointer to the aligned part, set where the declaration runs, stands for it.
// Returns the object as an lvalue.
Node* Parser::placeOverAligned(Obj* v, const std::string& name, std::vector<Node*>& out) {
    const SourcePos pos = v->pos;
    Type* t = v->type;
    TypeArena& T = prog_.types;
    // Made while t is still the declared type; the storage itself loses that type just below.
    Obj* p = newLocal("", T.pointerTo(t), pos);
    // The stack pointer's own address has no particular alignment (it depends on the size of the
    // data segment), so the storage may start anywhere: room for every offset up to the next
    // multiple of the alignment.
    v->type = T.arrayOf(T.charT, t->size + t->align - 1);
    // Replaces the object behind the name, so uses of the name parsed from here on go through the
    // pointer.
    ScopeEntry& e = scopes_.back().names[name];
    e.var = p;
    e.throughPointer = true;
    Node* at = s_.cast(s_.addressOf(s_.var(v, pos), pos), T.uintT, pos);
    // Rounds the address up to the alignment. For 20 bytes aligned to 32, the storage has 51
    // bytes; if it starts at 1005, (1005 + 31) & -32 is 1024, and the object ends at 1044, within
    // the storage's end at 1056.
    Node* up = s_.add(at, s_.num(t->align - 1, pos, T.uintT), pos);
    Node* aligned = s_.binary(NodeKind::BitAnd, up, s_.num(-t->align, pos, T.uintT), pos);
    out.push_back(s_.assign(s_.var(p, pos), s_.cast(aligned, p->type, pos), pos));
    return s_.deref(s_.var(p, pos), pos);
}

//   declaration:          declaration-specifiers init-declarator-list(opt) ';'
//   init-declarator:      declarator ( '=' initializer )(opt)
Node* Parser::localDeclaration() {
    SourcePos startPos = tok().pos;
    DeclSpec ds = declSpec(true);
    std::vector<Node*> inits;
    if (accept(";")) return prog_.newNode(NodeKind::Null, startPos);
    bool first = true;
    while (true) {
        if (!first) expect(",");
        first = false;
        std::string name;
        SourcePos np = tok().pos;
        Type* t = declarator(ds.type, name, np);
        t = declaredType(t, ds, name);
        if (name.empty()) errorAt(np, "declaration does not declare anything");
        // The sizes go in front of the object that uses them. This happens for a typedef too,
        // whose array size is fixed where the typedef stands.
        for (Node* size : takeVlaSizes())
            inits.push_back(size);
        // Takes arrays alone: a pointer to a variable length array has a fixed size and is
        // declared like any other local further down.
        if (t->isVla && !ds.isTypedef && t->kind == TypeKind::Array) {
            if (ds.isStatic || ds.isExtern)
                errorAt(np, "storage size of '" + name + "' isn't constant");
            if (is("=")) errorAt(tok().pos, "variable-sized object may not be initialized");
            inits.push_back(declareVla(name, t, np));
        } else if (ds.isTypedef) {
            auto& names = scopes_.back().names;
            if (names.count(name)) errorAt(np, "redefinition of '" + name + "'");
            names[name] = typedefEntry(t, ds);
        } else if (t->kind == TypeKind::Func && is("{")) {
            errorAt(np, "nested functions are not supported");
        } else if (t->kind == TypeKind::Func || ds.isExtern) {
            // block-scope declaration of an external object or function
            Obj* o;
            // Looks at file scope directly, past any local of the same name, so an 'extern' in a
            // block refers to the global object.
            auto it = scopes_.front().names.find(name);
            if (it != scopes_.front().names.end() && it->second.var) {
                o = it->second.var;
                if (!sameType(o->type, t)) errorAt(np, "conflicting types for '" + name + "'");
            } else {
                // Entered at file scope as well, so that a later declaration in another block or
                // at file scope meets the same object and its type is compared.
                auto& g = scopes_.front().names;
                o = prog_.newObj();
                o->name = name;
                o->label = name;
                o->type = t;
                o->pos = np;
                o->isFunction = t->kind == TypeKind::Func;
                ScopeEntry ge;
                ge.var = o;
                g[name] = ge;
                prog_.globals.push_back(o);
            }
            ScopeEntry e;
            e.var = o;
            scopes_.back().names[name] = e;
        } else if (ds.isStatic) {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            Obj* o = prog_.newObj();
            o->name = name;
            // The number keeps statics of the same name in different functions or blocks apart, as
            // in n.1 and n.2, and the dot keeps them apart from globals.
            o->label = name + "." + std::to_string(++staticCount_);
            o->type = t;
            o->pos = np;
            o->isLocal = false;
            o->isStatic = true;
            o->isDefined = true;
            // Handed to keepInlineBody at the end of the definition.
            staticLocalSeen_ = true;
            o->isVolatile = ds.isVolatile;
            auto& names = scopes_.back().names;
            if (names.count(name)) errorAt(np, "redefinition of '" + name + "'");
            ScopeEntry e;
            e.var = o;
            names[name] = e;
            prog_.globals.push_back(o);
            noteRef(o);
            if (accept("=")) {
                parseGlobalInit(o);
                // References noted after the initialiser belong to the function again.
                refOwner_ = fn_;
            } else {
                o->isTentative = true;
                if (!t->isComplete) errorAt(np, "variable '" + name + "' has incomplete type");
            }
        } else {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            // The variable is in scope in its own initialiser (int *p = malloc(sizeof *p)).
            bool incompleteArray = t->kind == TypeKind::Array && t->arrayLen < 0;
            if (!t->isComplete && !(incompleteArray && is("=")))
                errorAt(np, "variable '" + name + "' has incomplete type");
            // placeOverAligned fixes the size of the storage before the initialiser is read, so it
            // cannot work with a length that the initialiser would supply.
            if (incompleteArray && t->align > kStackAlignment)
                errorAt(np, "an array of unknown size aligned beyond " +
                                std::to_string(kStackAlignment) + " bytes is not supported");
            Obj* v = newLocal(name, t, np);
            v->isVolatile = ds.isVolatile;
            // Set up before the initialiser is parsed, so that the name already stands for the
            // aligned part in it, and the pointer is set before the first store through it.
            Node* lv = t->align > kStackAlignment ? placeOverAligned(v, name, inits) : nullptr;
            if (accept("=")) {
                auto in = makeInit(t);
                initializer(in.get());
                t = completeArrayFromInit(t, in.get());
                if (!t->isComplete) errorAt(np, "variable '" + name + "' has incomplete type");
                checkFlexibleInit(in.get(), t->kind == TypeKind::Struct ? FlexibleContext::Automatic
                                                                        : FlexibleContext::Nested);
                // 'int a[] = {1, 2, 3}' gets its type int[3] here. An over-aligned object keeps
                // the char array that placeOverAligned gave it as storage.
                if (!lv) v->type = t;
                initializeLocal(v, in.get(), lv ? lv : s_.var(v, np), np, inits);
            }
        }
        if (accept(";")) break;
    }
    // The collected expressions become statements in the order they were gathered, so the sizes,
    // pointers and values of one declarator are set before those of the next. A declaration
    // without any gives an empty block.
    Node* blk = prog_.newNode(NodeKind::Block, startPos);
    for (Node* e : inits) {
        Node* st = prog_.newNode(NodeKind::ExprStmt, e->pos);
        st->lhs = e;
        blk->body.push_back(st);
    }
    return blk;
}

} // namespace corvida::lcc::parsing
