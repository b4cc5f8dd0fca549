// NodeList, the syntax tree's compact list of children, against std::vector doing the same.
#include "ast.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace corvida::lcc {
namespace {

std::vector<Node*> contents(const NodeList& list) {
    return std::vector<Node*>(list.begin(), list.end());
}

// Random pushes and inserts of single nodes and runs, at the front, the back and in between,
// through growth from empty; copies and moves keep what the list holds.
TEST(NodeList, DoesWhatAVectorDoes) {
    std::vector<Node> pool(64);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        NodeList list;
        std::vector<Node*> expected;
        const int steps = static_cast<int>(random() % 40);
        for (int s = 0; s < steps; ++s) {
            Node* n = &pool[random() % pool.size()];
            const size_t at = random() % (expected.size() + 1);
            switch (random() % 3) {
            case 0:
                list.push_back(n);
                expected.push_back(n);
                break;
            case 1:
                list.insert(list.begin() + at, n);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), n);
                break;
            default: {
                const std::vector<Node*> run(random() % 5, n);
                list.insert(list.begin() + at, run.begin(), run.end());
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), run.begin(),
                                run.end());
            }
            }
            ASSERT_EQ(contents(list), expected) << "round " << round << " step " << s;
        }
        ASSERT_EQ(list.size(), expected.size());
        ASSERT_EQ(list.empty(), expected.empty());
        if (!expected.empty()) {
            ASSERT_EQ(list.back(), expected.back());
            ASSERT_EQ(list[expected.size() / 2], expected[expected.size() / 2]);
        }
        NodeList copy = list;
        NodeList moved = std::move(list);
        EXPECT_EQ(contents(copy), expected);
        EXPECT_EQ(contents(moved), expected);
        EXPECT_TRUE(list.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
        copy = NodeList(expected);
        EXPECT_EQ(contents(copy), expected);
    }
}

} // namespace
} // namespace corvida::lcc
