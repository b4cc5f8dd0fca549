/*
 * Replaces the global heap operators so that a block's usable size is added to a running total
 * when allocated and subtracted when released. An allocation that takes the total past the budget
 * is undone and refused with std::bad_alloc, or with null from the nothrow forms. The flag set
 * then is not cleared, so a refusal by the budget can later be told from one by the system.
 */
#include "memory_budget.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

// The executable's own operator new and delete count the heap in use. Only the compiler's
// executable links this file; the library and its tests allocate as usual.

namespace corvida::lcc {
namespace {

uint64_t budget = UINT64_MAX; // no limit until limitMemory
uint64_t inUse = 0;
bool exceeded = false;

void* allocate(std::size_t size) {
    // operator new has to return a non-null pointer for zero bytes as well.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    inUse += malloc_usable_size(p);
    if (inUse > budget) {
        inUse -= malloc_usable_size(p);
        std::free(p);
        exceeded = true;
        throw std::bad_alloc();
    }
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    inUse -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void limitMemory(uint64_t inputBytes) {
    // An input of 1 MiB gives 256 + 64 = 320 MiB. Blocks allocated earlier are already in the
    // total.
    budget = kBudgetBase + kBudgetPerByte * inputBytes;
}

bool memoryBudgetExceeded() {
    return exceeded;
}

uint64_t memoryBudget() {
    return budget;
}

} // namespace corvida::lcc

void* operator new(std::size_t size) {
    return corvida::lcc::allocate(size);
}
void* operator new[](std::size_t size) {
    return corvida::lcc::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return corvida::lcc::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return corvida::lcc::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    corvida::lcc::release(p);
}
void operator delete[](void* p) noexcept {
    corvida::lcc::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    corvida::lcc::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    corvida::lcc::release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    corvida::lcc::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    corvida::lcc::release(p);
}
