#include "worker_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace corvida {
namespace {

// Ten steps of niceness below the caller: the interface keeps the processor when it needs it,
// yet the job still gets a share on a busy machine, so a stop is noticed quickly.
constexpr int kNiceSteps = 10;

void lowerOwnPriority() {
    // On Linux the niceness of a single thread is set through its thread id.
    const id_t tid = static_cast<id_t>(gettid());
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, tid);
    if (errno != 0) return;
    // Failing to lower the priority is harmless: the job runs at the normal one.
    (void)setpriority(PRIO_PROCESS, tid, nice + kNiceSteps > 19 ? 19 : nice + kNiceSteps);
}

} // namespace

WorkerThread::~WorkerThread() {
    StopAndWait();
}

bool WorkerThread::Start() {
    if (running_.load()) return true;
    // The previous thread has cleared the flag as its last action; collect it.
    if (thread_.joinable()) thread_.join();
    stop_.store(false, std::memory_order_relaxed);
    running_.store(true);
    try {
        thread_ = std::thread(&WorkerThread::threadMain, this);
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void WorkerThread::Stop() {
    if (running_.load()) stop_.store(true, std::memory_order_relaxed);
}

void WorkerThread::StopAndWait() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::threadMain() {
    if (lowPriority_) lowerOwnPriority();
    Run();
    running_.store(false);
}

} // namespace corvida
