#!/usr/bin/env python3
"""Writes one random, fully defined C program for a seed, aimed at lcc's optimiser.

The program has a few small static functions (straight-line code, branches, loops with break
and continue, early returns, pointers to the caller's scalar locals, nested calls, calls in
&& / || / ?: operands and in loop conditions) and a main that loops over small global arrays.
It prints intermediate values and a checksum; the host's build and ours must print the same.

Every value printed is defined C on both targets:
  - anything that may overflow is computed in unsigned arithmetic; signed arithmetic only on
    operands narrowed to short first, whose products and sums cannot overflow an int;
  - divisors are made nonzero (`| 1`) and, when signed, never -1 (`(x & 15) + 2`);
  - shift counts are masked to the width of the promoted operand, left shifts are unsigned;
  - array indexes are masked into range, every local is initialised where declared;
  - doubles stay small multiples of 1/16 and reach the output only through d2i, which
    clamps before it converts;
  - no expression has two unsequenced effects on one object: functions that write through
    pointers are called only as a whole statement, as the whole right side of an assignment
    to another object, or as their own operand of && / || / ?:, and functions that write
    globals only as a whole statement or assignment to a local.
Conversions to narrower signed types wrap, as gcc and lcc both define them.

Usage: generate.py SEED [OUTPUT.c]   (standard output without OUTPUT.c)
"""

import random
import sys

INTEGER_TYPES = ["int", "unsigned", "short", "signed char", "unsigned char", "long long",
                 "unsigned long long"]
ALL_TYPES = INTEGER_TYPES + ["double"]
POINTEE_TYPES = ["int", "unsigned", "short", "long long", "double"]
ARRAY_LENGTH = 8  # every global array; indexes are masked with ARRAY_LENGTH - 1

GLOBAL_ARRAYS = [("g_int", "int"), ("g_uns", "unsigned"), ("g_short", "short"),
                 ("g_char", "signed char"), ("g_ll", "long long"), ("g_dbl", "double")]


class Var:
    """A readable object: a local, a parameter, or what a pointer parameter points to."""

    def __init__(self, text, type_, writable=True, addressable=False):
        self.text = text
        self.type = type_
        self.writable = writable
        self.addressable = addressable


class Function:
    # kind: "value" (no effects outside itself), "pointer" (writes through its pointer
    # parameters only) or "global" (also writes the global arrays and the checksum).
    def __init__(self, name, kind, ret, params):
        self.name = name
        self.kind = kind
        self.ret = ret
        self.params = params  # [(name, type, is_pointer)]


class Scope:
    """What a function body may read, write and call at one point."""

    def __init__(self, function, callees):
        self.function = function
        self.callees = callees
        self.vars = []
        # loop counters as (name, type): read only, never addressed, and always 0..7 inside
        # their loops, so they index the arrays as they are
        self.counters = []
        self.loop_depth = 0
        self.next_local = 0
        # unsigned expressions written in the enclosing blocks, to write again: repeats are
        # common subexpressions, and repeats inside a loop are often loop invariants
        self.recent = []

    def new_name(self, prefix):
        self.next_local += 1
        return "%s%d" % (prefix, self.next_local)


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.functions = []
        self.lines = []
        self.indent = 1
        self.max_depth = 3  # of expressions; small functions keep theirs shallow
        self.no_calls = False  # while writing a straight run: no call (not even d2i), no load

    # ---- small helpers

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, items):
        return self.rng.choice(items)

    def emit(self, text):
        self.lines.append("    " * self.indent + text)

    def readable(self, scope, types=None):
        found = [v for v in scope.vars if types is None or v.type in types]
        found += [Var(name, type_, False) for name, type_ in scope.counters
                  if types is None or type_ in types]
        return found

    # ---- expressions. Each returns C text of the named kind.

    def unsigned_expr(self, scope, depth):
        """An unsigned int value, any bits."""
        if scope.recent and self.chance(0.12):
            return self.pick(scope.recent)
        text = self.fresh_unsigned_expr(scope, depth)
        if depth > 0:
            scope.recent.append(text)
        return text

    def fresh_unsigned_expr(self, scope, depth):
        depth = min(depth, self.max_depth)
        r = self.rng.random()
        if depth <= 0 or r < 0.25:
            return self.unsigned_leaf(scope)
        if r < 0.55:
            op = self.pick(["+", "-", "*", "^", "&", "|"])
            return "(%s %s %s)" % (self.unsigned_expr(scope, depth - 1), op,
                                   self.unsigned_expr(scope, depth - 1))
        if r < 0.63:
            op = self.pick(["<<", ">>"])
            return "(%s %s (%s & 31))" % (self.unsigned_expr(scope, depth - 1), op,
                                          self.unsigned_expr(scope, depth - 1))
        if r < 0.69:
            op = self.pick(["/", "%"])
            return "(%s %s (%s | 1))" % (self.unsigned_expr(scope, depth - 1), op,
                                         self.unsigned_expr(scope, depth - 1))
        if r < 0.73:
            return "(~%s)" % self.unsigned_expr(scope, depth - 1)
        if r < 0.80:
            return "(%s ? %s : %s)" % (self.condition(scope, depth - 1, False),
                                       self.unsigned_expr(scope, depth - 1),
                                       self.unsigned_expr(scope, depth - 1))
        if r < 0.86:
            return "(unsigned)%s" % self.condition(scope, depth - 1, False)
        if r < 0.90:
            return "(unsigned)(%s)" % self.int_expr(scope, depth - 1)
        if r < 0.91:
            return "(unsigned)(%s)" % self.ll_expr(scope, depth - 1)
        call = self.value_call(scope, depth - 1)
        return call if call else self.unsigned_leaf(scope)

    def unsigned_leaf(self, scope):
        r = self.rng.random()
        if r < 0.22:
            # the edges of the range too, for the compiler's own arithmetic on constants
            return self.pick(["0u", "1u", "2u", "3u", "7u", "31u", "32u", "255u", "0x8000u",
                              "0x7fffffffu", "0x80000000u", "0xfffffff0u", "0xffffffffu",
                              "%du" % self.rng.randrange(1, 100000),
                              "%du" % self.rng.randrange(0, 1 << 32)])
        if r < 0.32 and not self.no_calls:
            name, type_ = self.pick(GLOBAL_ARRAYS)
            element = "%s[%s]" % (name, self.index_expr(scope))
            return self.to_unsigned(element, type_)
        # a straight run reads locals only, which may stay in registers: no memory
        candidates = [v for v in self.readable(scope) if not self.no_calls
                      or (v.type != "double" and not v.text.startswith(("(*", "ma[")))]
        if not candidates:
            return "%du" % self.rng.randrange(0, 1000)
        v = self.pick(candidates)
        return self.to_unsigned(v.text, v.type)

    def to_unsigned(self, text, type_):
        if type_ == "double":
            return "(unsigned)d2i(%s)" % text
        if type_ == "unsigned":
            return text
        return "(unsigned)%s" % text

    def index_expr(self, scope):
        """An index into an array of ARRAY_LENGTH."""
        if scope.counters and self.chance(0.6):
            return self.pick(scope.counters)[0]
        return "%s & %d" % (self.unsigned_leaf(scope), ARRAY_LENGTH - 1)

    def short_operand(self, scope, depth):
        """A signed value in the range of short."""
        candidates = self.readable(scope, ["short", "signed char", "unsigned char"])
        if candidates and self.chance(0.4):
            return self.pick(candidates).text
        return "(short)%s" % self.unsigned_expr(scope, depth)

    def int_expr(self, scope, depth):
        """A signed int computed without overflow: short-sized operands only."""
        depth = min(depth, self.max_depth)
        a = self.short_operand(scope, depth - 1)
        b = self.short_operand(scope, depth - 1)
        r = self.rng.random()
        if r < 0.2:
            return "(%s * %s)" % (a, b)
        if r < 0.4:
            return "(%s %s %s)" % (a, self.pick(["+", "-"]), b)
        if r < 0.55:
            return "(%s %s ((%s & 15) + 2))" % (a, self.pick(["/", "%"]), b)
        if r < 0.65:
            return "(%s >> (%s & 15))" % (a, self.unsigned_leaf(scope))
        if r < 0.72:
            return "(-%s)" % a
        ints = self.readable(scope, ["int"])
        if ints and r < 0.85:
            # a whole int, divided by a divisor that is never 0 or -1
            return "(%s %s ((%s & 15) + 2))" % (self.pick(ints).text, self.pick(["/", "%"]), b)
        return a

    def ll_expr(self, scope, depth):
        """A long long value without signed overflow."""
        depth = min(depth, self.max_depth)
        r = self.rng.random()
        lls = self.readable(scope, ["long long"])
        if r < 0.25:
            return "((long long)%s * (long long)%s)" % (self.int_expr(scope, depth - 1),
                                                        self.short_operand(scope, depth - 1))
        if r < 0.45 and lls:
            return "(%s %s ((long long)(%s & 255) + 2))" % (
                self.pick(lls).text, self.pick(["/", "%"]), self.short_operand(scope, depth - 1))
        if r < 0.55 and lls:
            return "(%s >> (%s & 63))" % (self.pick(lls).text, self.unsigned_leaf(scope))
        if r < 0.65 and lls:
            # wraps instead of overflowing: the variable may hold any value
            return "(long long)((unsigned long long)%s %s (unsigned long long)%s)" % (
                self.pick(lls).text, self.pick(["+", "-"]), self.int_expr(scope, depth - 1))
        return "(long long)%s" % self.ull_expr(scope, depth - 1)

    def ull_expr(self, scope, depth):
        """An unsigned long long value, any bits."""
        depth = min(depth, self.max_depth)
        r = self.rng.random()
        if depth <= 0 or r < 0.3:
            v = self.readable(scope, ["long long", "unsigned long long"])
            if v and self.chance(0.5):
                return "(unsigned long long)%s" % self.pick(v).text
            if self.chance(0.25):
                return self.pick(["0x8000000000000000ULL", "0xffffffffffffffffULL",
                                  "0x7fffffffffffffffULL", "0x100000000ULL",
                                  "%dULL" % self.rng.randrange(0, 1 << 64)])
            return "(unsigned long long)%s" % self.unsigned_leaf(scope)
        if r < 0.6:
            op = self.pick(["+", "-", "*", "^", "&", "|"])
            return "(%s %s %s)" % (self.ull_expr(scope, depth - 1), op,
                                   self.ull_expr(scope, depth - 1))
        if r < 0.7:
            return "(%s %s (%s & 63))" % (self.ull_expr(scope, depth - 1),
                                          self.pick(["<<", ">>"]), self.unsigned_leaf(scope))
        if r < 0.78:
            return "(%s %s (%s | 1))" % (self.ull_expr(scope, depth - 1), self.pick(["/", "%"]),
                                         self.ull_expr(scope, depth - 1))
        if r < 0.88:
            return "((unsigned long long)%s << 32 | %s)" % (self.unsigned_leaf(scope),
                                                            self.unsigned_leaf(scope))
        return "(unsigned long long)(%s)" % self.ll_expr(scope, depth - 1)

    def small_double(self, scope):
        """A double within +-32, a multiple of 1/4."""
        if self.chance(0.3):
            return self.pick(["0.5", "1.25", "(-2.75)", "3.0", "0.125"])
        return "((double)(signed char)%s * 0.25)" % self.unsigned_leaf(scope)

    def double_expr(self, scope, depth):
        """A double far inside int's range that every operation keeps exact."""
        depth = min(depth, self.max_depth)
        r = self.rng.random()
        doubles = self.readable(scope, ["double"])
        if depth <= 0 or r < 0.25:
            if doubles and self.chance(0.5):
                return self.pick(doubles).text
            return self.small_double(scope)
        if r < 0.55:
            return "(%s %s %s)" % (self.double_expr(scope, depth - 1), self.pick(["+", "-"]),
                                   self.double_expr(scope, depth - 1))
        if r < 0.75:
            return "(%s * %s)" % (self.small_double(scope), self.small_double(scope))
        if r < 0.85:
            return "(double)%s" % self.short_operand(scope, depth - 1)
        if r < 0.92:
            return "(%s ? %s : %s)" % (self.condition(scope, depth - 1, False),
                                       self.double_expr(scope, depth - 1),
                                       self.small_double(scope))
        return "(-%s)" % self.double_expr(scope, depth - 1)

    def typed_expr(self, scope, type_, depth):
        """A value for an object or parameter of `type_`."""
        if type_ == "double":
            return self.double_expr(scope, depth)
        if type_ == "long long":
            return self.ll_expr(scope, depth)
        if type_ == "unsigned long long":
            return self.ull_expr(scope, depth)
        if type_ == "int" and self.chance(0.5):
            return self.int_expr(scope, depth)
        if type_ == "unsigned":
            return self.unsigned_expr(scope, depth)
        return "(%s)%s" % (type_, self.unsigned_expr(scope, depth))

    def condition(self, scope, depth, effects_allowed):
        """An int 0 or 1. With `effects_allowed`, an operand of && / || may be a call that
        writes through pointers: the operators put a sequence point around it."""
        depth = min(depth, self.max_depth)
        r = self.rng.random()
        if depth > 0 and r < 0.25:
            return "(%s %s %s)" % (self.condition(scope, depth - 1, effects_allowed),
                                   self.pick(["&&", "||"]),
                                   self.condition(scope, depth - 1, effects_allowed))
        if effects_allowed and r < 0.42:
            call = self.pointer_call(scope, depth - 1, exclude=set())
            if call:
                # against a constant: reading what the call writes would not be sequenced
                return "(%s %s %du)" % (call, self.pick(["<", ">", "==", "!="]),
                                        self.rng.randrange(0, 64))
        if r < 0.5:
            return "(%s %s %s)" % (self.unsigned_expr(scope, depth - 1),
                                   self.pick(["<", "<=", ">", ">=", "==", "!="]),
                                   self.unsigned_expr(scope, depth - 1))
        if r < 0.65:
            return "(%s %s %s)" % (self.int_expr(scope, depth - 1),
                                   self.pick(["<", "<=", ">", ">=", "==", "!="]),
                                   self.int_expr(scope, depth - 1))
        if r < 0.72:
            return "(%s %s %s)" % (self.double_expr(scope, depth - 1),
                                   self.pick(["<", "<=", ">", ">="]),
                                   self.double_expr(scope, depth - 1))
        if r < 0.8:
            return "(%s < %s)" % (self.ll_expr(scope, depth - 1), self.ll_expr(scope, depth - 1))
        if r < 0.87:
            return "(!%s)" % self.unsigned_expr(scope, depth - 1)
        if r < 0.93:
            call = self.value_call(scope, depth - 1)
            if call:
                return "(%s != 0)" % call
        return "((%s & %s) != 0)" % (self.unsigned_expr(scope, depth - 1),
                                     self.unsigned_leaf(scope))

    # ---- calls

    def arguments(self, scope, callee, depth, exclude):
        args = []
        for name, type_, is_pointer in callee.params:
            if not is_pointer:
                args.append(self.typed_expr(scope, type_, max(depth, 0)))
                continue
            targets = [v for v in scope.vars if v.addressable and v.type == type_
                       and v.text not in exclude]
            if not targets:
                return None
            args.append("&" + self.pick(targets).text)
        return args

    def call_text(self, scope, callee, depth, exclude):
        args = self.arguments(scope, callee, depth, exclude)
        if args is None:
            return None
        call = "%s(%s)" % (callee.name, ", ".join(args))
        return self.to_unsigned(call, callee.ret)

    def value_call(self, scope, depth):
        """A call without effects outside the callee, as an unsigned value."""
        callees = [f for f in scope.callees if f.kind == "value"]
        if not callees or depth < 0 or self.no_calls:
            return None
        return self.call_text(scope, self.pick(callees), min(depth, 1), set())

    def pointer_call(self, scope, depth, exclude):
        callees = [f for f in scope.callees if f.kind == "pointer"]
        if not callees or depth < 0:
            return None
        return self.call_text(scope, self.pick(callees), min(depth, 1), exclude)

    # ---- statements

    def assignment(self, scope, allow_globals):
        targets = [v for v in scope.vars if v.writable]
        if allow_globals and self.chance(0.25):
            name, type_ = self.pick(GLOBAL_ARRAYS)
            index = self.index_expr(scope)
            self.emit("%s[%s] = %s;" % (name, index, self.typed_expr(scope, type_, 2)))
            return
        if not targets:
            return
        v = self.pick(targets)
        r = self.rng.random()
        if r < 0.15:
            # the whole right side is one call that writes through pointers, never to v
            call = self.pointer_call(scope, 1, exclude={v.text})
            if call:
                self.emit("%s = %s;" % (v.text, self.narrow(call, v.type)))
                return
        if r < 0.22:
            calls = [self.pointer_call(scope, 1, exclude={v.text}) for _ in range(2)]
            if calls[0] and calls[1]:
                self.emit("%s = %s ? %s : %s;" % (v.text, self.condition(scope, 1, False),
                                                  self.narrow(calls[0], v.type),
                                                  self.narrow(calls[1], v.type)))
                return
        if v.type == "unsigned" and r < 0.45:
            self.emit("%s %s= %s;" % (v.text, self.pick(["+", "-", "^", "|", "*"]),
                                      self.unsigned_expr(scope, 2)))
            return
        if v.type == "unsigned long long" and r < 0.45:
            self.emit("%s %s= %s;" % (v.text, self.pick(["+", "^", "*"]),
                                      self.ull_expr(scope, 2)))
            return
        if v.type in ("short", "signed char", "unsigned char") and r < 0.45:
            # promoted to int: a short-sized operand cannot overflow it
            self.emit("%s %s= %s;" % (v.text, self.pick(["+", "-", "^", "&"]),
                                      self.short_operand(scope, 1)))
            return
        if v.type == "double" and r < 0.45:
            self.emit("%s %s= %s;" % (v.text, self.pick(["+", "-"]), self.double_expr(scope, 2)))
            return
        if v.type == "int" and r < 0.45:
            self.emit("%s = (int)((unsigned)%s + %s);" % (v.text, v.text,
                                                          self.unsigned_expr(scope, 2)))
            return
        self.emit("%s = %s;" % (v.text, self.typed_expr(scope, v.type, 3)))

    def narrow(self, unsigned_text, type_):
        if type_ == "double":
            return "(double)(int)(short)%s" % unsigned_text
        if type_ == "unsigned":
            return unsigned_text
        return "(%s)%s" % (type_, unsigned_text)

    def straight_run(self, scope):
        """Statements without calls that compute the same few expressions again and again,
        some of them changing what those read in between: common subexpressions, and where
        one stops being common."""
        targets = [v for v in scope.vars if v.writable and v.type in ("int", "unsigned")]
        if not targets:
            return False
        self.no_calls = True
        pool = [self.fresh_unsigned_expr(scope, 2) for _ in range(self.rng.randrange(1, 4))]
        for _ in range(self.rng.randrange(3, 7)):
            v = self.pick(targets)
            value = "(%s %s %s)" % (self.pick(pool), self.pick(["+", "^", "-", "*"]),
                                    self.pick(pool) if self.chance(0.7)
                                    else self.unsigned_leaf(scope))
            if v.type == "int":
                self.emit("%s = (int)%s;" % (v.text, value))
            else:
                self.emit("%s %s= %s;" % (v.text, self.pick(["", "+", "^"]), value))
        self.no_calls = False
        return True

    def swap(self, scope):
        pairs = [(a, b) for a in scope.vars for b in scope.vars
                 if a is not b and a.writable and b.writable and a.type == b.type]
        if not pairs:
            return False
        a, b = self.pick(pairs)
        t = scope.new_name("t")
        self.emit("{ %s %s = %s; %s = %s; %s = %s; }" % (a.type, t, a.text, a.text, b.text,
                                                         b.text, t))
        return True

    def block(self, scope, depth, count, allow_globals, allow_return):
        saved = len(scope.vars)
        saved_recent = len(scope.recent)
        for _ in range(count):
            self.statement(scope, depth, allow_globals, allow_return)
        del scope.vars[saved:]  # their names end with the block
        del scope.recent[saved_recent:]

    def statement(self, scope, depth, allow_globals, allow_return):
        r = self.rng.random()
        if r < 0.12:
            type_ = self.pick(ALL_TYPES)
            name = scope.new_name("v")
            self.emit("%s %s = %s;" % (type_, name, self.typed_expr(scope, type_, 2)))
            scope.vars.append(Var(name, type_, True, True))
            return
        if r < 0.22 and depth > 0:
            self.emit("if (%s) {" % self.condition(scope, 2, True))
            self.nested(scope, depth, allow_globals, allow_return)
            if self.chance(0.5):
                self.emit("} else {")
                self.nested(scope, depth, allow_globals, allow_return)
            self.emit("}")
            return
        if r < 0.30 and depth > 0:
            counter = scope.new_name("i")
            bound = self.rng.randrange(1, 7)
            extra = ""
            if self.chance(0.3):
                call = self.value_call(scope, 1)
                if call:
                    extra = " && %s != %s" % (call, self.unsigned_leaf(scope))
            type_ = self.pick(["int", "int", "unsigned", "short"])
            if self.chance(0.3):
                if type_ == "unsigned":
                    type_ = "int"  # counts down to -1: only a signed counter ends
                self.emit("for (%s %s = %d; %s >= 0%s; %s--) {" % (type_, counter, bound - 1,
                                                                  counter, extra, counter))
            else:
                self.emit("for (%s %s = 0; %s < %d%s; %s++) {" % (type_, counter, counter, bound,
                                                                 extra, counter))
            self.loop_body(scope, counter, depth, allow_globals, allow_return, type_)
            return
        if r < 0.33 and depth > 0:
            # continue goes to the condition, which counts down first
            counter = scope.new_name("n")
            self.emit("int %s = %d;" % (counter, self.rng.randrange(1, 6)))
            self.emit("do {")
            scope.counters.append((counter, "int"))
            scope.loop_depth += 1
            self.nested(scope, depth, allow_globals, allow_return)
            scope.loop_depth -= 1
            scope.counters.pop()
            self.emit("} while (--%s > 0 && %s);" % (counter, self.condition(scope, 1, True)))
            return
        if r < 0.37 and depth > 0:
            # the count goes down in the condition itself, so continue cannot skip it
            counter = scope.new_name("n")
            self.emit("int %s = %d;" % (counter, self.rng.randrange(1, 6)))
            self.emit("while (%s-- > 0 && %s) {" % (counter, self.condition(scope, 1, True)))
            self.loop_body(scope, counter, depth, allow_globals, allow_return)
            return
        if r < 0.40 and scope.loop_depth > 0:
            self.emit("if (%s) %s;" % (self.condition(scope, 1, True),
                                       self.pick(["break", "continue"])))
            return
        if r < 0.44 and allow_return:
            self.emit("if (%s) return %s;" % (self.condition(scope, 1, True),
                                              self.typed_expr(scope, scope.function.ret, 2)))
            return
        if r < 0.48 and self.swap(scope):
            return
        if r < 0.53 and self.straight_run(scope):
            return
        if r < 0.62:
            call = self.pointer_call(scope, 1, exclude=set())
            if call:
                self.emit("%s;" % call)
                return
        if r < 0.68 and allow_globals:
            if self.global_call(scope):
                return
        if r < 0.74 and allow_globals:
            self.checksum_statement(scope)
            return
        self.assignment(scope, allow_globals)

    def nested(self, scope, depth, allow_globals, allow_return):
        self.indent += 1
        self.block(scope, depth - 1, self.rng.randrange(1, 4), allow_globals, allow_return)
        self.indent -= 1

    def loop_body(self, scope, counter, depth, allow_globals, allow_return, type_="int"):
        scope.counters.append((counter, type_))
        scope.loop_depth += 1
        self.nested(scope, depth, allow_globals, allow_return)
        scope.loop_depth -= 1
        scope.counters.pop()
        self.emit("}")

    def global_call(self, scope):
        callees = [f for f in scope.callees if f.kind == "global"]
        if not callees:
            return False
        callee = self.pick(callees)
        call = self.call_text(scope, callee, 1, set())
        if not call:
            return False
        locals_ = [v for v in scope.vars if v.writable and not v.text.startswith("(*")]
        if locals_ and self.chance(0.5):
            # the arguments name no pointer to the target, so the call cannot write it
            v = self.pick(locals_)
            call = self.call_text(scope, callee, 1, {v.text})
            if call:
                self.emit("%s = %s;" % (v.text, self.narrow(call, v.type)))
                return True
            return False
        self.emit("%s;" % call)
        return True

    def checksum_statement(self, scope):
        v = self.readable(scope)
        if v and self.chance(0.7):
            chosen = self.pick(v)
            if chosen.type == "double":
                self.emit("mix((unsigned long long)d2i(%s));" % chosen.text)
            else:
                self.emit("mix((unsigned long long)%s);" % chosen.text)
        else:
            self.emit("mix(%s);" % self.ull_expr(scope, 2))

    # ---- functions and the program

    def function(self, index):
        kind = self.pick(["value", "value", "pointer", "pointer", "global"])
        ret = self.pick(ALL_TYPES)
        params = []
        for p in range(self.rng.randrange(0 if kind != "pointer" else 1, 4)):
            if kind == "pointer" and (p == 0 or self.chance(0.4)):
                params.append(("p%d" % p, self.pick(POINTEE_TYPES), True))
            else:
                params.append(("a%d" % p, self.pick(ALL_TYPES), False))
        f = Function("f%d" % index, kind, ret, params)
        # most functions stay small enough for the compiler to copy them into their callers
        small = self.chance(0.7)
        self.max_depth = 1 if small else 3
        # calls go only to functions defined earlier: no recursion, and the values a callee
        # may change are known where it is called
        callees = [g for g in self.functions if kind != "value" or g.kind != "global"]
        if kind == "pointer":
            callees = [g for g in callees if g.kind != "global"]
        scope = Scope(f, callees)
        decls = []
        for name, type_, is_pointer in params:
            if is_pointer:
                decls.append("%s *%s" % (type_, name))
                scope.vars.append(Var("(*%s)" % name, type_, True, False))
            else:
                decls.append("%s %s" % (type_, name))
                scope.vars.append(Var(name, type_, True, True))
        self.lines.append("static %s %s(%s) {" % (ret, f.name, ", ".join(decls) or "void"))
        self.indent = 1
        for _ in range(self.rng.randrange(0, 2 if small else 3)):
            type_ = self.pick(ALL_TYPES)
            name = scope.new_name("l")
            self.emit("%s %s = %s;" % (type_, name, self.typed_expr(scope, type_, 2)))
            scope.vars.append(Var(name, type_, True, True))
        self.block(scope, 1 if small else 2, self.rng.randrange(1, 3 if small else 6),
                   kind == "global", True)
        self.emit("return %s;" % self.typed_expr(scope, ret, 2))
        self.lines.append("}")
        self.max_depth = 3
        self.lines.append("")
        self.functions.append(f)

    def print_value(self, v):
        formats = {"int": "%d", "unsigned": "%u", "short": "%d", "signed char": "%d",
                   "unsigned char": "%d", "long long": "%lld", "unsigned long long": "%llu"}
        if v.type == "double":
            self.emit('printf("%s %%d\\n", d2i(%s));' % (v.text, v.text))
        else:
            self.emit('printf("%s %s\\n", %s);' % (v.text, formats[v.type], v.text))

    def main(self):
        scope = Scope(Function("main", "global", "int", []), list(self.functions))
        self.lines.append("int main(void) {")
        self.indent = 1
        for type_ in ALL_TYPES + [self.pick(ALL_TYPES), self.pick(POINTEE_TYPES)]:
            name = scope.new_name("m")
            self.emit("%s %s = %s;" % (type_, name, self.typed_expr(scope, type_, 2)))
            scope.vars.append(Var(name, type_, True, True))
        # a local array: its elements are read, written and passed by address like scalars
        array_type = self.pick(POINTEE_TYPES)
        self.emit("%s ma[4] = {%s};" % (array_type, ", ".join(
            str(self.rng.randrange(0, 50)) for _ in range(4))))
        for i in range(4):
            scope.vars.append(Var("ma[%d]" % i, array_type, True, True))
        for _ in range(self.rng.randrange(2, 5)):
            counter = scope.new_name("k")
            self.emit("for (int %s = 0; %s < %d; %s++) {" % (counter, counter, ARRAY_LENGTH,
                                                            counter))
            scope.counters.append((counter, "int"))
            scope.loop_depth += 1
            self.nested(scope, 3, True, False)
            self.indent += 1
            for v in self.rng.sample(scope.vars, 2):  # each turn's values reach the checksum
                self.emit("mix((unsigned long long)%s);" % (
                    "d2i(%s)" % v.text if v.type == "double" else v.text))
            self.indent -= 1
            scope.loop_depth -= 1
            scope.counters.pop()
            self.emit("}")
            for v in scope.vars[:4]:
                if self.chance(0.3):
                    self.print_value(v)
        self.block(scope, 2, self.rng.randrange(2, 6), True, False)
        for v in scope.vars:
            self.print_value(v)
        self.emit("for (int k = 0; k < %d; k++)" % ARRAY_LENGTH)
        self.emit('    printf("%d %d %u %d %d %lld %d\\n", k, g_int[k], g_uns[k], g_short[k], '
                  'g_char[k], g_ll[k], d2i(g_dbl[k]));')
        self.emit('printf("checksum %llu\\n", checksum);')
        self.emit("return 0;")
        self.lines.append("}")

    def program(self, seed):
        head = ["/* Random program for seed %d: written by generate.py. */" % seed,
                "#include <stdio.h>", "",
                "static unsigned long long checksum = 1469598103934665603ULL;"]
        for name, type_ in GLOBAL_ARRAYS:
            values = []
            for _ in range(ARRAY_LENGTH):
                if type_ == "double":
                    values.append("%g" % (self.rng.randrange(-64, 64) * 0.25))
                else:
                    values.append(str(self.rng.randrange(-100, 100) if type_ != "unsigned"
                                      else self.rng.randrange(0, 100000)))
            head.append("static %s %s[%d] = {%s};" % (type_, name, ARRAY_LENGTH,
                                                      ", ".join(values)))
        head += ["",
                 "/* doubles reach integers only through here: clamped, so always defined */",
                 "static int d2i(double d) {",
                 "    if (d > 1000000.0 || d < -1000000.0) return 1234567;",
                 "    return (int)(d * 1000);",
                 "}",
                 "static void mix(unsigned long long v) {",
                 "    checksum = (checksum ^ v) * 1099511628211ULL;",
                 "}", ""]
        self.lines = head
        for i in range(self.rng.randrange(3, 8)):
            self.function(i)
        self.main()
        return "\n".join(self.lines) + "\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: generate.py SEED [OUTPUT.c]\n")
        return 2
    seed = int(sys.argv[1])
    text = Generator(seed).program(seed)
    if len(sys.argv) == 3:
        with open(sys.argv[2], "w") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
