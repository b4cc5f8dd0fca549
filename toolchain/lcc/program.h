// One translation unit after parsing: every object, function, string and node it made.
#pragma once

#include "ast.h"

#include <deque>
#include <memory>
#include <vector>

namespace corvida::lcc {

struct Program {
    TypeArena types;
    std::deque<std::string> fileNames;
    std::vector<std::unique_ptr<Obj>> objPool;
    std::vector<std::unique_ptr<Node>> nodePool;
    std::deque<Member> memberPool; // members reached through anonymous members
    std::vector<Obj*> globals;     // statics, functions and string literals in definition order
    int labelCount = 0;
    std::vector<std::string> warnings; // "file:line:col: warning: text"

    Obj* newObj() {
        objPool.push_back(std::make_unique<Obj>());
        return objPool.back().get();
    }
    Node* newNode(NodeKind k, const SourcePos& pos) {
        nodePool.push_back(std::make_unique<Node>());
        nodePool.back()->kind = k;
        nodePool.back()->pos = pos;
        return nodePool.back().get();
    }
    int newLabel() { return ++labelCount; }
};

} // namespace corvida::lcc
