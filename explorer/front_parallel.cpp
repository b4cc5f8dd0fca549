/*
 * Spreads numbered work items over the calling thread and its helpers through one shared counter,
 * and builds platforms with separate data segments for them.
 */
#include "explorer/front_parallel.h"

#include <atomic>
#include <thread>

namespace corvida {

PlatformCopy::PlatformCopy(const Platform& image) : data_(image.szDataSeg() + 4) {
    platform_ = std::make_unique<Platform>(image.szDataSeg(), image.szCodeSeg(), data_.data(),
                                           image.copyOfDataSeg(), image.codeSeg(), &discard_);
}

unsigned threadsFor(unsigned jobs) {
    if (jobs != 0) return jobs;
    // The library may return 0 when the core count is unknown.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

void forEachOnThreads(unsigned threads, uint64_t count,
                      const std::function<void(unsigned worker, uint64_t item)>& work) {
    threads = threadsFor(threads);
    // With no items this gives 0 threads; loop(0) still runs and ends at once.
    if (count < threads) threads = static_cast<unsigned>(count);
    std::atomic<uint64_t> next{0};
    auto loop = [&](unsigned worker) {
        // Relaxed order is enough to hand out each number once; the joins make the helpers'
        // results visible to the caller.
        for (uint64_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(worker, item);
    };
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < threads; ++w)
        helpers.emplace_back(loop, w);
    loop(0);
    for (std::thread& t : helpers)
        t.join();
}

} // namespace corvida
