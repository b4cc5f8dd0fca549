// Initialisers: brace lists and designators read into an Init tree, then lowered to assignments
// for automatic objects or to bytes and relocations for static ones.
#include "parser_internal.h"

#include <algorithm>
#include <cstring>

namespace corvida::lcc::parsing {

std::unique_ptr<Init> Parser::makeInit(Type* t) {
    auto in = std::make_unique<Init>();
    in->type = t;
    return in;
}

// A braced list or an expression for a subobject replaces whatever earlier initialisers gave it,
// as does (in gcc) a designator into a subobject an expression initialised: the rest is zero.
static void forgetInitialisers(Init* in) {
    in->expr = nullptr;
    in->kids.clear();
    in->packed.clear();
    std::string().swap(in->bytes);
    in->fromString = false;
}

// A union holds one member: initialising another one drops the one it held.
static void holdUnionMember(Init* in, int member) {
    if (in->kids.size() != 1 || in->kids.begin()->first != member) in->kids.clear();
}

void Parser::expandString(Init* in) {
    if (!in->fromString) return;
    in->fromString = false;
    const SourcePos pos = in->pos;
    for (size_t i = 0; i < in->bytes.size(); ++i) {
        Init* c = child(in, static_cast<int>(i));
        c->expr = s_.num(static_cast<int8_t>(in->bytes[i]), pos, prog_.types.charT);
    }
    std::string().swap(in->bytes);
}

void Parser::expandPacked(Init* in) {
    std::vector<Init::PackedScalar> packed;
    packed.swap(in->packed);
    for (size_t i = 0; i < packed.size(); ++i) {
        std::unique_ptr<Init>& k = in->kids[static_cast<int>(i)];
        k = makeInit(in->type->base);
        k->pos = packed[i].pos;
        k->expr = prog_.newNode(NodeKind::Num, packed[i].exprPos);
        k->expr->type = packed[i].type;
        k->expr->value = packed[i].value;
    }
}

Init* Parser::child(Init* in, int index) {
    expandString(in);
    if (index < static_cast<int>(in->packed.size())) expandPacked(in);
    auto& k = in->kids[index];
    if (!k) {
        Type* t =
            in->type->kind == TypeKind::Array ? in->type->base : in->type->members[index].type;
        if (in->type->kind == TypeKind::Struct && in->type->members[index].isFlexible) {
            // its initialiser sets its length, as for an array declared with []
            t = prog_.types.arrayOf(t->base, -1);
        }
        k = makeInit(t);
        k->pos = tok().pos;
    }
    return k.get();
}

static bool isCharArray(const Type* t) {
    return t->kind == TypeKind::Array &&
           (t->base->kind == TypeKind::Char ||
            // wchar_t (int), char16_t and char32_t arrays take wide strings
            t->base->kind == TypeKind::Int || t->base->kind == TypeKind::Long ||
            (t->base->kind == TypeKind::Short && t->base->isUnsigned));
}

//   initializer: string-literal (of a char array)
// A string literal initialising a char array: its bytes, kept whole (see Init).
Node* Parser::stringInitExpr(Init* in) {
    SourcePos pos = tok().pos;
    auto [bytes, wide, kind] = adjacentStrings();
    const bool wideTarget = in->type->base->kind != TypeKind::Char;
    if (wide != wideTarget)
        errorAt(pos, wide ? "initializing a char array with a wide string"
                          : "initializing a wide character array with a narrow string");
    if (wide && (kind == 'u') != (in->type->base->size == 2))
        errorAt(pos, "initializing an array with a string of another character width");
    const std::vector<int32_t> chars =
        wide ? wideUnits(stringCharacters(bytes, true), kind) : stringCharacters(bytes, false);
    int n = static_cast<int>(chars.size()) + 1;
    if (in->type->arrayLen >= 0 && n > in->type->arrayLen + 1)
        errorAt(pos, "initializer-string for char array is too long");
    in->kids.clear();
    in->packed.clear();
    int limit = in->type->arrayLen >= 0 ? std::min(n, in->type->arrayLen) : n;
    if (wide) {
        for (int i = 0; i < limit; ++i) {
            Init* c = child(in, i);
            c->expr = s_.num(i < n - 1 ? chars[static_cast<size_t>(i)] : 0, pos, in->type->base);
        }
    } else {
        // Narrow strings stay bytes until an element is needed: a large table costs one byte
        // per character, not one expression.
        bytes.push_back('\0');
        bytes.resize(static_cast<size_t>(limit));
        in->bytes = std::move(bytes);
        in->fromString = true;
        in->pos = pos;
    }
    if (in->type->arrayLen < 0) in->type = prog_.types.arrayOf(in->type->base, n);
    return nullptr;
}

//   initializer: assignment-expression | '{' initializer-list ','(opt) '}'
void Parser::initializer(Init* in) {
    DepthGuard g(*this, tok().pos);
    Type* t = in->type;
    if ((t->kind == TypeKind::Struct || t->kind == TypeKind::Union || t->kind == TypeKind::Void) &&
        !t->isComplete)
        errorAt(tok().pos, "initializing an object of incomplete type '" + typeName(t) + "'");
    if (isCharArray(t) && tok().kind == TokKind::Str) {
        stringInitExpr(in);
        return;
    }
    if (isCharArray(t) && is("{") && peek().kind == TokKind::Str && isAt(p_ + 2, "}")) {
        advance();
        stringInitExpr(in);
        expect("}");
        return;
    }
    if (is("{")) {
        advance();
        if (t->kind == TypeKind::Array || t->kind == TypeKind::Struct ||
            t->kind == TypeKind::Union) {
            forgetInitialisers(in);
            initList(in);
            return;
        }
        // braces around a scalar
        if (is("}")) errorAt(tok().pos, "scalar initializer cannot be empty");
        initializer(in);
        accept(",");
        expect("}");
        return;
    }
    if (t->kind == TypeKind::Array) {
        bool full = false;
        fillFlat(in, full);
        return;
    }
    SourcePos pos = tok().pos;
    Node* e = assignment();
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        Node* r = s_.rvalue(e);
        if (r->type->kind == t->kind && sameType(r->type, t)) {
            forgetInitialisers(in);
            in->expr = r;
            return;
        }
        // brace elision: the expression starts the first member
        errorAt(pos, "initializing '" + typeName(t) + "' with an expression of type '" +
                         typeName(r->type) + "'");
    }
    in->expr = s_.implicitConvert(e, t, pos, "initialization");
    // a constant converted to another type is a new one: the one written is held by nothing
    if (in->expr != e && isConstant(e) && isConstant(in->expr)) prog_.releaseNode(e);
}

//   initializer (one element of a brace list, which may lack braces of its own)
bool Parser::initElement(Init* in, int index) {
    Type* t = in->type;
    if (t->kind == TypeKind::Array && t->arrayLen >= 0 && index >= t->arrayLen)
        errorAt(tok().pos, "excess elements in array initializer");
    if ((t->kind == TypeKind::Struct || t->kind == TypeKind::Union) && index >= memberCount(t))
        errorAt(tok().pos, "excess elements in struct initializer");
    if (t->kind == TypeKind::Union && index >= 1 && !in->kids.empty() &&
        in->kids.begin()->first != index)
        errorAt(tok().pos, "excess elements in union initializer");
    if (t->kind == TypeKind::Union) holdUnionMember(in, index);
    if (t->kind == TypeKind::Array && index > kMaxObjectSize)
        errorAt(tok().pos, "array initializer is too large");
    Init* c = child(in, index);
    Type* ct = c->type;
    if (!is("{") && (ct->kind == TypeKind::Array || ct->kind == TypeKind::Struct ||
                     ct->kind == TypeKind::Union)) {
        if (isCharArray(ct) && tok().kind == TokKind::Str) {
            initializer(c);
            return true;
        }
        if (ct->kind != TypeKind::Array) {
            // A struct may be initialised by an expression of its type, else braces are elided.
            TokenMark mark(*this);
            size_t save = p_;
            int saveLabels = prog_.labelCount;
            Node* e = nullptr;
            {
                Obj* savedOwner = refOwner_;
                e = s_.rvalue(assignment());
                refOwner_ = savedOwner;
            }
            if (e->type == ct) {
                forgetInitialisers(c);
                c->expr = e;
                return true;
            }
            p_ = save;
            prog_.labelCount = saveLabels;
        }
        if (c->expr) forgetInitialisers(c);
        bool full = false;
        fillFlat(c, full);
        return true;
    }
    initializer(c);
    // An integer constant that continues the leading run of them is kept as its value.
    if (t->kind == TypeKind::Array && isInteger(ct) && c->expr && c->expr->kind == NodeKind::Num &&
        index == static_cast<int>(in->packed.size()) && in->kids.size() == 1) {
        in->packed.push_back({c->expr->value, c->expr->type, c->expr->pos, c->pos});
        prog_.releaseNode(c->expr);
        in->kids.erase(index);
    }
    return true;
}

// Skips the unnamed bit-fields from a struct's member `index` on: no initialiser goes to them.
static int nextNamedMember(const Type* t, int index) {
    if (t->kind != TypeKind::Struct) return index;
    while (index < static_cast<int>(t->members.size()) &&
           t->members[static_cast<size_t>(index)].isBitField &&
           t->members[static_cast<size_t>(index)].name.empty())
        ++index;
    return index;
}

//   initializer-list (the part of it one brace-less aggregate takes)
// Fills an aggregate from the enclosing brace list without braces of its own.
void Parser::fillFlat(Init* in, bool& full) {
    DepthGuard g(*this, tok().pos);
    Type* t = in->type;
    int n = t->kind == TypeKind::Array   ? t->arrayLen
            : t->kind == TypeKind::Union ? 1
                                         : memberCount(t);
    const int firstIndex = nextNamedMember(t, 0);
    for (int i = firstIndex; n < 0 || i < n; i = nextNamedMember(t, i + 1)) {
        if (i > firstIndex) {
            if (!is(",") || isAt(p_ + 1, "}") || isAt(p_ + 1, ".") || isAt(p_ + 1, "[")) return;
            advance();
        }
        if (is("}")) return;
        initElement(in, i);
        if (t->kind == TypeKind::Array && t->arrayLen < 0 && i + 1 > kMaxObjectSize)
            errorAt(tok().pos, "array initializer is too large");
    }
    full = true;
}

// Whether a subobject a designator opened has no element left at `index` (a union takes one).
static bool isFilled(const Type* t, int index) {
    if (t->kind == TypeKind::Array) return t->arrayLen >= 0 && index >= t->arrayLen;
    if (t->kind == TypeKind::Union) return true;
    return index >= static_cast<int>(t->members.size());
}

//   initializer-list: designation(opt) initializer | initializer-list ',' designation(opt)
//                     initializer
//   designation:      designator-list '='
//   designator:       '[' constant-expression ']' | '.' identifier
// After a designation the initialisers that follow continue in the innermost subobject it named,
// at the element after the designated one, and move out to the enclosing subobject once that
// one is filled, up to the brace list's own object.
void Parser::initList(Init* in) {
    Type* t = in->type;
    int index = 0;
    // The subobjects the last designation opened below `in`, outermost first, each with the
    // element the next initialiser goes to.
    struct Open {
        Init* object;
        int index;
    };
    std::vector<Open> open;
    auto moveOn = [&] {
        while (!open.empty()) {
            Open& o = open.back();
            o.index = nextNamedMember(o.object->type, o.index + 1);
            if (!isFilled(o.object->type, o.index)) return;
            open.pop_back();
        }
        ++index;
    };
    bool first = true;
    while (moreInBraceList(first)) {
        Init* target = in;
        int targetIndex = index;
        bool designated = false;
        // designator chain
        while (is("[") || is(".")) {
            SourcePos dpos = tok().pos;
            if (designated) {
                if (target == in) {
                    index = targetIndex;
                    open.clear();
                } else {
                    open.push_back({target, targetIndex});
                }
                target = child(target, targetIndex);
                if (target->expr) forgetInitialisers(target);
            }
            designated = true;
            if (accept("[")) {
                if (target->type->kind != TypeKind::Array)
                    errorAt(dpos, "array designator used for a non-array type");
                int32_t i = constExpr();
                expect("]");
                if (i < 0 || (target->type->arrayLen >= 0 && i >= target->type->arrayLen) ||
                    i > kMaxObjectSize)
                    errorAt(dpos, "array designator index out of range");
                targetIndex = i;
            } else {
                advance();
                if (target->type->kind != TypeKind::Struct && target->type->kind != TypeKind::Union)
                    errorAt(dpos, "field designator used for a non-struct type");
                std::string name = expectIdent();
                int found = -1;
                for (size_t m = 0; m < target->type->members.size(); ++m)
                    if (target->type->members[m].name == name) found = static_cast<int>(m);
                if (found < 0) {
                    // look into anonymous members
                    for (size_t m = 0; m < target->type->members.size() && found < 0; ++m) {
                        const Member& am = target->type->members[m];
                        int extra = 0;
                        if (am.name.empty() &&
                            (am.type->kind == TypeKind::Struct ||
                             am.type->kind == TypeKind::Union) &&
                            findMember(am.type, name, extra)) {
                            errorAt(dpos, "designator into an anonymous member is not supported");
                        }
                    }
                    errorAt(dpos, "no member named '" + name + "'");
                }
                if (target->type->kind == TypeKind::Union) holdUnionMember(target, found);
                targetIndex = found;
            }
        }
        if (designated) {
            expect("=");
            if (target == in) {
                index = targetIndex;
                open.clear();
            } else {
                open.push_back({target, targetIndex});
            }
        } else if (open.empty()) {
            index = nextNamedMember(t, index);
        }
        if (open.empty())
            initElement(in, index);
        else
            initElement(open.back().object, open.back().index);
        moveOn();
    }
}

// A flexible array member takes an initialiser only in an object of static storage, and only
// as a member of the object itself (not of a struct or array within it), as with gcc. A compound
// literal is never such an object, not even at file scope (gcc refuses it the same way). Returns
// the bytes the object then needs beyond its type's size.
int Parser::checkFlexibleInit(Init* in, FlexibleContext context) {
    int extra = 0;
    Type* t = in->type;
    for (auto& [index, kid] : in->kids) {
        const bool flexible = t->kind == TypeKind::Struct && t->members[index].isFlexible;
        if (!flexible) {
            if (t->kind == TypeKind::Array || t->kind == TypeKind::Struct ||
                t->kind == TypeKind::Union)
                checkFlexibleInit(kid.get(), FlexibleContext::Nested);
            continue;
        }
        if (context == FlexibleContext::Nested)
            errorAt(kid->pos, "initialization of a flexible array member in a nested context");
        if (context == FlexibleContext::Automatic)
            errorAt(kid->pos, "non-static initialization of a flexible array member");
        Type* at = completeArrayFromInit(kid->type, kid.get());
        const long end =
            t->members[index].offset + static_cast<long>(at->arrayLen) * at->base->size;
        if (end > kMaxObjectSize)
            errorAt(kid->pos, "flexible array member initializer is too large");
        extra = std::max(0, static_cast<int>(end) - t->size);
    }
    return extra;
}

Type* Parser::completeArrayFromInit(Type* t, Init* in) {
    if (t->kind != TypeKind::Array || t->arrayLen >= 0) return t;
    if (in->type->kind == TypeKind::Array && in->type->arrayLen >= 0) return in->type;
    int n = std::max(in->kids.empty() ? 0 : in->kids.rbegin()->first + 1,
                     static_cast<int>(in->packed.size()));
    in->type = prog_.types.arrayOf(t->base, n);
    return in->type;
}

// A braced initialiser leaves what it does not name zero, so the whole object is cleared first.
void Parser::initializeLocal(Obj* v, Init* in, Node* lv, SourcePos pos, std::vector<Node*>& out) {
    if (!in->expr) {
        Node* z = prog_.newNode(NodeKind::MemZero, pos);
        z->var = v;
        z->type = prog_.types.voidT;
        v->addressTaken = true;
        out.push_back(z);
    }
    lowerLocalInit(in, lv, out);
}

void Parser::lowerLocalInit(Init* in, Node* lv, std::vector<Node*>& out) {
    expandString(in);
    expandPacked(in);
    SourcePos pos = lv->pos;
    if (in->expr) {
        Node* a = prog_.newNode(NodeKind::Assign, pos);
        a->lhs = lv;
        a->rhs = in->expr;
        a->type = lv->type;
        out.push_back(a);
        return;
    }
    Type* t = in->type;
    if (t->kind == TypeKind::Array) {
        for (auto& [i, kid] : in->kids) {
            Node* base = s_.rvalue(lv);
            Node* elem = s_.deref(s_.add(base, s_.num(i, pos), pos), pos);
            lowerLocalInit(kid.get(), elem, out);
        }
        return;
    }
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        for (auto& [i, kid] : in->kids) {
            const Member& m = t->members[static_cast<size_t>(i)];
            Node* mem = prog_.newNode(NodeKind::Member, pos);
            mem->lhs = lv;
            mem->member = &m;
            mem->type = m.type;
            lowerLocalInit(kid.get(), mem, out);
        }
    }
}

void Parser::writeStaticInit(Init* in, Obj* obj, int offset) {
    if (in->fromString) {
        std::copy(in->bytes.begin(), in->bytes.end(), obj->init.begin() + offset);
        return;
    }
    Type* t = in->type;
    if (in->expr) {
        Node* e = in->expr;
        if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
            // copy of a compound literal or another constant struct is not supported
            if (e->kind == NodeKind::Var && e->var->hasInit && !e->var->isLocal) {
                const size_t n = std::min(e->var->init.size(), static_cast<size_t>(t->size));
                for (size_t i = 0; i < n; ++i)
                    obj->init[static_cast<size_t>(offset) + i] = e->var->init[i];
                for (Relocation r : e->var->relocs) {
                    r.offset += offset;
                    obj->relocs.push_back(r);
                }
                return;
            }
            errorAt(e->pos, "initializer element is not a compile-time constant");
        }
        if (isFloating(t)) {
            auto f = s_.evalFloat(e);
            if (!f) errorAt(e->pos, "initializer element is not a compile-time constant");
            uint64_t bits;
            if (t->kind == TypeKind::Float) {
                float single = static_cast<float>(*f);
                uint32_t b32;
                std::memcpy(&b32, &single, 4);
                bits = b32;
            } else {
                std::memcpy(&bits, &*f, 8);
            }
            for (int b = 0; b < t->size; ++b)
                obj->init[static_cast<size_t>(offset + b)] = static_cast<uint8_t>(bits >> (8 * b));
            return;
        }
        auto v = s_.evalConst(e);
        if (!v) errorAt(e->pos, "initializer element is not a compile-time constant");
        if (v->symbol) {
            if (t->size != 4) errorAt(e->pos, "initializer element is not a compile-time constant");
            Relocation r;
            r.offset = offset;
            r.target = v->symbol;
            r.addend = v->value;
            obj->relocs.push_back(r);
            noteRef(v->symbol);
            return;
        }
        uint64_t x = static_cast<uint64_t>(v->value);
        for (int b = 0; b < t->size; ++b)
            obj->init[static_cast<size_t>(offset + b)] = static_cast<uint8_t>(x >> (8 * b));
        return;
    }
    if (t->kind == TypeKind::Array) {
        // as for an element's own constant node (see below)
        for (size_t i = 0; i < in->packed.size(); ++i) {
            const uint64_t x = static_cast<uint64_t>(in->packed[i].value);
            const size_t at = static_cast<size_t>(offset) + i * static_cast<size_t>(t->base->size);
            for (int b = 0; b < t->base->size; ++b)
                obj->init[at + static_cast<size_t>(b)] = static_cast<uint8_t>(x >> (8 * b));
        }
        for (auto& [i, kid] : in->kids)
            writeStaticInit(kid.get(), obj, offset + i * t->base->size);
        return;
    }
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        for (auto& [i, kid] : in->kids) {
            const Member& m = t->members[static_cast<size_t>(i)];
            if (m.isBitField) {
                if (!kid->expr) continue;
                auto v = s_.evalConst(kid->expr);
                if (!v || v->symbol)
                    errorAt(kid->expr->pos, "initializer element is not a compile-time constant");
                uint64_t unit = 0;
                size_t at = static_cast<size_t>(offset + m.offset);
                for (int b = 0; b < m.type->size; ++b)
                    unit |= static_cast<uint64_t>(obj->init[at + static_cast<size_t>(b)])
                            << (8 * b);
                uint64_t mask = m.bitWidth == 64 ? ~0ull : ((1ull << m.bitWidth) - 1u);
                unit &= ~(mask << m.bitOffset);
                unit |= (static_cast<uint64_t>(v->value) & mask) << m.bitOffset;
                for (int b = 0; b < m.type->size; ++b)
                    obj->init[at + static_cast<size_t>(b)] = static_cast<uint8_t>(unit >> (8 * b));
                continue;
            }
            writeStaticInit(kid.get(), obj, offset + m.offset);
        }
    }
}

//   initializer (of an object with static storage)
void Parser::parseGlobalInit(Obj* obj) {
    Obj* savedOwner = refOwner_;
    refOwner_ = obj;
    auto in = makeInit(obj->type);
    initializer(in.get());
    obj->type = completeArrayFromInit(obj->type, in.get());
    if (!obj->type->isComplete) errorAt(obj->pos, "variable has incomplete type");
    obj->flexibleBytes =
        checkFlexibleInit(in.get(), obj->type->kind == TypeKind::Struct ? FlexibleContext::Static
                                                                        : FlexibleContext::Nested);
    obj->init.assign(static_cast<size_t>(obj->type->size + obj->flexibleBytes), 0);
    obj->relocs.clear();
    obj->hasInit = true;
    writeStaticInit(in.get(), obj, 0);
    refOwner_ = savedOwner;
}

} // namespace corvida::lcc::parsing
