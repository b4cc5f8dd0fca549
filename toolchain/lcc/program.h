// One translation unit after parsing: every object, function, string and node it made.
#pragma once

#include "ast.h"

#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace corvida::lcc {

struct Program {
    static constexpr size_t kNodesPerBlock = 256;
    TypeArena types;
    std::deque<std::string> fileNames;
    std::vector<std::unique_ptr<Obj>> objPool;
    // Nodes are many: they come in blocks, with stable addresses, and those the parser found to
    // be garbage (constant operands folded away) are used again.
    std::vector<std::unique_ptr<Node[]>> nodeBlocks;
    size_t nodesLeftInBlock = 0;
    std::vector<Node*> freeNodes;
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
        Node* n;
        if (!freeNodes.empty()) {
            n = freeNodes.back();
            freeNodes.pop_back();
            *n = Node();
        } else {
            if (nodesLeftInBlock == 0) {
                nodeBlocks.push_back(std::make_unique<Node[]>(kNodesPerBlock));
                nodesLeftInBlock = kNodesPerBlock;
            }
            n = &nodeBlocks.back()[kNodesPerBlock - nodesLeftInBlock--];
        }
        n->kind = k;
        n->pos = pos;
        return n;
    }
    // `n` is referred to by nothing any more: a later newNode may return it.
    void releaseNode(Node* n) { freeNodes.push_back(n); }
    int newLabel() { return ++labelCount; }
};

} // namespace corvida::lcc
