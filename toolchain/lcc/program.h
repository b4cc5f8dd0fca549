// One translation unit after parsing: every object, function, string and node it made.
#pragma once

#include "ast.h"

#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace corvida::lcc {

struct Program {
    TypeArena types;
    std::deque<std::string> fileNames;
    std::vector<std::unique_ptr<Obj>> objPool;
    // Nodes are many and small: a deque allocates them in blocks, with stable addresses.
    std::deque<Node> nodePool;
    std::deque<Member> memberPool; // members reached through anonymous members
    std::vector<Obj*> globals;     // statics, functions and string literals in definition order
    int labelCount = 0;
    std::vector<std::string> warnings; // "file:line:col: warning: text"
    // Text from the runtime library's headers, and whether this is the library's own build.
    std::set<const std::string*> systemFiles;
    bool libraryMode = false;

    Obj* newObj() {
        objPool.push_back(std::make_unique<Obj>());
        return objPool.back().get();
    }
    Node* newNode(NodeKind k, const SourcePos& pos) {
        Node& n = nodePool.emplace_back();
        n.kind = k;
        n.pos = pos;
        return &n;
    }
    int newLabel() { return ++labelCount; }
};

} // namespace corvida::lcc
