// The peephole pass on instruction lines: which copies into a temporary the next line reads are
// forwarded, and which must stay because the temporary is read later, on any path. What whole
// programs print with the pass on is the differential suite's.

#include "peephole.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace corvida::lcc {
namespace {

struct PeepholeCase {
    const char* name;
    std::vector<std::string> in;
    std::vector<std::string> out;
};

void PrintTo(const PeepholeCase& c, std::ostream* os) {
    *os << c.name;
}

class Peephole : public ::testing::TestWithParam<PeepholeCase> {};

TEST_P(Peephole, ForwardsOnlyCopiesNoLaterLineReads) {
    std::vector<std::string> lines = GetParam().in;
    peephole(lines, "ret");
    EXPECT_EQ(lines, GetParam().out);
}

const PeepholeCase kCases[] = {
    {"LoadBase", {"move $8,$7", "lb $8,m1.done($8)", "j $31"}, {"lb $8,m1.done($7)", "j $31"}},
    {"StoredZero", {"move $8,$0", "sb $8,0($7)", "j $31"}, {"sb $0,0($7)", "j $31"}},
    {"ThroughAChain",
     {"move $8,$7", "move $9,$8", "sw $9,0($4)", "j $31"},
     {"sw $7,0($4)", "j $31"}},
    {"ReadAgainLater",
     {"move $8,$7", "sb $8,0($6)", "sw $8,4($6)", "j $31"},
     {"move $8,$7", "sb $8,0($6)", "sw $8,4($6)", "j $31"}},
    {"ReadOnABranchTarget",
     {"move $8,$7", "addu $9,$8,1", "beq $9,$0,L1", "j $31", "L1:", "sw $8,0($4)", "j $31"},
     {"move $8,$7", "addu $9,$8,1", "beq $9,$0,L1", "j $31", "L1:", "sw $8,0($4)", "j $31"}},
    {"DeadOnEveryPath",
     {"move $8,$7", "addu $9,$8,1", "beq $9,$0,L1", "j $31", "L1:", "sw $9,0($4)", "j $31"},
     {"addu $9,$7,1", "beq $9,$0,L1", "j $31", "L1:", "sw $9,0($4)", "j $31"}},
    {"BranchReads",
     {"move $8,$7", "beq $8,$0,L1", "L1:", "j $31"},
     {"move $8,$7", "beq $8,$0,L1", "L1:", "j $31"}},
    {"LabelBetween",
     {"move $8,$7", "L1:", "addu $8,$8,1", "j $31"},
     {"move $8,$7", "L1:", "addu $8,$8,1", "j $31"}},
    {"SavedRegisterKept",
     {"move $16,$7", "addu $9,$16,1", "sw $9,0($4)", "j $31"},
     {"move $16,$7", "addu $9,$16,1", "sw $9,0($4)", "j $31"}},
    {"CallArgumentKept", {"move $4,$8", "jal f", "j $31"}, {"move $4,$8", "jal f", "j $31"}},
};

INSTANTIATE_TEST_SUITE_P(Copies, Peephole, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::lcc
