// One translation unit after parsing: every object, function, string and node it made.
#pragma once

#include "ast.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace corvida::lcc {

// Nodes in blocks, with stable addresses; a released node is used again.
class NodeArena {
  public:
    Node* make() {
        if (!free_.empty()) {
            Node* n = free_.back();
            free_.pop_back();
            *n = Node();
            return n;
        }
        if (leftInBlock_ == 0) {
            // small functions take small arenas: blocks double up to a largest size
            blockSize_ = std::min(kLargestBlock, blockSize_ * 2);
            blocks_.push_back(std::make_unique<Node[]>(blockSize_));
            leftInBlock_ = blockSize_;
        }
        return &blocks_.back()[blockSize_ - leftInBlock_--];
    }
    void release(Node* n) { free_.push_back(n); }

  private:
    static constexpr size_t kLargestBlock = 256;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    size_t blockSize_ = 4;
    size_t leftInBlock_ = 0;
    std::vector<Node*> free_;
};

// A small static function's body as a call to it may be replaced by (inlining.cpp): copied when
// its definition is parsed, before any pass changes it, with copies of its locals.
struct InlineBody {
    std::vector<Node*> steps; // the expressions its statements evaluate, in order
    Node* result = nullptr;   // the returned value; null for a void function
    // A body with branches or loops: its statements, each `return` an assignment to
    // `resultVar` (null for a void function); `steps` and `result` are then empty.
    Node* statements = nullptr;
    Obj* resultVar = nullptr; // also in `locals`
    bool hasLoop = false;     // in `statements`
    std::vector<Obj*> params; // copies of the parameters, in order (also in `locals`)
    std::vector<Obj*> locals; // copies of every local, parameters included
    Type* funcType = nullptr; // the function's type at its definition
    int order = 0;            // its place among the file's definitions
    int size = 0;             // nodes, with those of the bodies copied into it
};

struct InlineBodies {
    bool enabled = false; // when optimising
    NodeArena nodes;      // the copies' nodes, kept for the whole compile
    std::map<const Obj*, InlineBody> byFunction;
    int definitions = 0;  // functions defined so far (Obj::definitionOrder counts them)
    size_t keptNodes = 0; // in the copies
    // The labels of the loops copied into each function, numbered from kCopiedLabels on until
    // its code is made (numberCopiedLabels): made then, they come in the same order whether the
    // code is made while parsing or after.
    std::map<const Obj*, int> copiedLabels;
};

struct Program {
    Program() = default;
    Program(const Program&) = delete; // `nodes` points into it
    Program& operator=(const Program&) = delete;
    TypeArena types;
    std::deque<std::string> fileNames;
    std::vector<std::unique_ptr<Obj>> objPool;
    // Nodes come from the arena of the function being parsed (released once its code is made),
    // else from the one of the file scope.
    NodeArena fileNodes;
    NodeArena* nodes = &fileNodes;
    std::map<const Obj*, std::unique_ptr<NodeArena>> functionNodes;
    std::deque<Member> memberPool; // members reached through anonymous members
    std::vector<Obj*> globals;     // statics, functions and string literals in definition order
    int labelCount = 0;
    InlineBodies inlining;
    // Called as each function definition is parsed, when set.
    std::function<void(Obj*)> functionParsed;
    // With it, the names of the functions the file seems to define (a guess, see compiler.cpp).
    std::set<std::string> definedFunctions;
    std::vector<std::string> warnings; // "file:line:col: warning: text"
    // Text from the runtime library's headers, and whether this is the library's own build.
    std::set<const std::string*> systemFiles;
    bool libraryMode = false;

    Obj* newObj() {
        objPool.push_back(std::make_unique<Obj>());
        return objPool.back().get();
    }
    Node* newNode(NodeKind k, const SourcePos& pos) {
        Node* n = nodes->make();
        n->kind = k;
        n->pos = pos;
        return n;
    }
    // `n`, made in the current arena, is referred to by nothing any more.
    void releaseNode(Node* n) { nodes->release(n); }
    // The nodes made from here to endFunctionNodes are `fn`'s: its body and nothing else.
    void beginFunctionNodes(const Obj* fn) {
        std::unique_ptr<NodeArena>& a = functionNodes[fn];
        a = std::make_unique<NodeArena>();
        nodes = a.get();
    }
    void endFunctionNodes() { nodes = &fileNodes; }
    // Back into `fn`'s arena after its definition is parsed (for passes run on it then).
    void resumeFunctionNodes(const Obj* fn) { nodes = functionNodes.at(fn).get(); }
    // Once nothing reads `fn`'s body any more (its code is made).
    void releaseFunctionNodes(const Obj* fn) { functionNodes.erase(fn); }
    int newLabel() { return ++labelCount; }
};

} // namespace corvida::lcc
