#pragma once
// The compiler's limits on what it takes in: a largest input, and a memory budget that grows with
// the input (kBudgetBase plus kBudgetPerByte times its size). Past either it stops with a message
// instead of growing without bound.

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvida::lcc {

constexpr uint64_t kMaxInputBytes = uint64_t{64} << 20;
constexpr uint64_t kBudgetBase = uint64_t{256} << 20;
constexpr uint64_t kBudgetPerByte = 64;

// Starts counting the heap memory in use against the budget for an input of `inputBytes`; an
// allocation beyond it throws std::bad_alloc.
void limitMemory(uint64_t inputBytes);
// Whether an allocation was refused because of the budget.
bool memoryBudgetExceeded();
// The budget in force, in bytes.
uint64_t memoryBudget();

} // namespace corvida::lcc
